// Nothing lost: the modified mark while imports are unsaved, the question before they would be
// lost (every way of closing, opening another file), and Save over a file changed on disk.

#include <QPushButton>
#include <QThread>
#include <QWindow>

#include "MainFormFixture.h"
#include "WindowFiles.h"
#include "imaging/PodUtils.h"
#include "platform/MemoryStream.h"

namespace {

class UnsavedChangesTest : public MainFormTest {
protected:
    // A TGA file of 256 x 256 RGB565 pixels.
    QString DirectImage(const QString& name, const std::vector<uint8_t>& pixels) {
        TMemoryStream source;
        source.WriteBuffer(pixels.data(), static_cast<int32_t>(pixels.size()));
        source.SetPosition(0);
        TMemoryStream file;
        Rgb565ToTga(source, file, 256, 256);
        return Write(name, std::vector<uint8_t>(file.Memory(), file.Memory() + file.Size()));
    }

    // Opens track.bl4 and imports other pixels into its first texture.
    QString OpenAndChange() {
        const QString path = Write("track.bl4", fixture.file.bytes);
        Open(path);
        Select(Node(0));
        Answer(*form->ImpoDialog, DirectImage("new.tga", winfix::Rgb565Bands(256, 0x1082)));
        Click(form->ImpoButton);
        EXPECT_TRUE(form->isWindowModified());
        return path;
    }

    // Answers the question with answer and notes each name it was asked about.
    void AnswerSaveChanges(TSaveChangesAnswer answer) {
        form->OnAskSaveChanges = [this, answer](const QString& name, bool canSave) {
            asked << name + (canSave ? "" : " (no Save)");
            return answer;
        };
    }

    // The caption as the window shows it.
    QString Caption() const { return form->windowHandle()->title(); }

    const winfix::TextureFile fixture = winfix::DirectCircuit();
    QStringList asked;
};

TEST_F(UnsavedChangesTest, TheCaptionIsMarkedWhileImportsChangedTheContent) {
    const QString path = Write("track.bl4", fixture.file.bytes);
    Open(path);
    Select(Node(0));
    EXPECT_FALSE(form->isWindowModified());

    // Importing the texture's own pixels changes nothing, so nothing is marked.
    Answer(*form->ImpoDialog, DirectImage("same.tga", winfix::Rgb565Bands(256)));
    Click(form->ImpoButton);
    EXPECT_FALSE(form->isWindowModified());
    EXPECT_EQ(Caption(), "track.bl4 - Velvane (experimental)");

    Answer(*form->ImpoDialog, DirectImage("new.tga", winfix::Rgb565Bands(256, 0x1082)));
    Click(form->ImpoButton);
    EXPECT_TRUE(form->isWindowModified());
    EXPECT_EQ(Caption(), "track.bl4* - Velvane (experimental)");

    // A refused import and a Dump leave the mark; a Save clears it.
    Answer(*form->ImpoDialog, Write("bad.tga", {1, 2, 3}));
    Click(form->ImpoButton);
    Answer(*form->DumpDialog, Path("track.dmp"));
    Click(form->DumpButton);
    EXPECT_TRUE(form->isWindowModified());
    Answer(*form->SaveDialog, Path("copy.bl4"));
    Click(form->SaveButton);
    EXPECT_FALSE(form->isWindowModified());
    EXPECT_EQ(Caption(), "track.bl4 - Velvane (experimental)");
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(UnsavedChangesTest, EveryWayOfClosingAsksAndCancelKeepsTheWindow) {
    struct Way {
        const char* name;
        std::function<void()> close;
    };
    const Way ways[] = {
        {"Escape", [this] { Key(Qt::Key_Escape); }},
        {"Alt+X", [this] { Key(Qt::Key_X, Qt::AltModifier); }},
        {"the window's close button", [this] { form->windowHandle()->close(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        if (!form) {
            SetUp();
        }
        const QString path = OpenAndChange();
        Activate();
        asked.clear();

        AnswerSaveChanges(TSaveChangesAnswer::Cancel);
        way.close();
        EXPECT_EQ(asked, QStringList({"track.bl4"}));
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(form->isWindowModified());

        AnswerSaveChanges(TSaveChangesAnswer::Discard);
        way.close();
        EXPECT_EQ(asked.size(), 2);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(Read(path), fixture.file.bytes);
        form.reset();
    }
}

TEST_F(UnsavedChangesTest, SaveInTheQuestionClosesOnlyOnceTheFileIsSaved) {
    const QString path = OpenAndChange();
    AnswerSaveChanges(TSaveChangesAnswer::Save);

    // The Save dialog cancelled: nothing written, the window stays.
    Cancel(*form->SaveDialog);
    form->close();
    EXPECT_TRUE(form->isVisible());
    // A save that fails: the error shows and the window stays.
    errors.clear();
    Answer(*form->SaveDialog, Path("missing/track.bl4"));
    form->close();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(form->isVisible());

    Answer(*form->SaveDialog, path);
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Read(path + ".bak"), fixture.file.bytes);
    EXPECT_NE(Read(path), fixture.file.bytes);
    EXPECT_EQ(asked.size(), 3);
}

TEST_F(UnsavedChangesTest, OpeningAnotherFileAsksFirst) {
    OpenAndChange();
    const auto content =
        std::vector<uint8_t>(form->Document->Content().Memory(),
                             form->Document->Content().Memory() + form->Document->Content().Size());
    const QString other = Write("other.bl3", winfix::PalettedCircuit().file.bytes);

    // Cancel: the changed file stays open as it was.
    AnswerSaveChanges(TSaveChangesAnswer::Cancel);
    Open(other);
    form->OpenFile(other);
    EXPECT_EQ(asked, QStringList({"track.bl4", "track.bl4"}));
    EXPECT_EQ(TTreeView::NodeText(Node(0)), "track.bl4.0");
    EXPECT_EQ(
        std::vector<uint8_t>(form->Document->Content().Memory(),
                             form->Document->Content().Memory() + form->Document->Content().Size()),
        content);
    EXPECT_TRUE(form->isWindowModified());

    // Discard: the other file opens, unmarked, and is not asked about again.
    AnswerSaveChanges(TSaveChangesAnswer::Discard);
    Open(other);
    EXPECT_EQ(TTreeView::NodeText(Node(0)), "other.bl3.0");
    EXPECT_FALSE(form->isWindowModified());
    Open(other);
    EXPECT_EQ(asked.size(), 3);
    // A cancelled Open dialog asks nothing.
    Cancel(*form->OpenDialog);
    Click(form->OpenButton);
    EXPECT_EQ(asked.size(), 3);
}

TEST_F(UnsavedChangesTest, AFileThatCannotBeSavedIsAskedAboutWithoutSave) {
    const auto unsaveable = winfix::DirectCircuit(0x12345678);
    Open(Write("big.bl4", unsaveable.file.bytes));
    ASSERT_FALSE(form->SaveButton->isEnabled());
    Select(Node(0));
    Answer(*form->ImpoDialog, DirectImage("new.tga", winfix::Rgb565Bands(256, 0x1082)));
    Click(form->ImpoButton);
    ASSERT_TRUE(form->isWindowModified());
    // Even a Save answer cannot save it: the window stays.
    AnswerSaveChanges(TSaveChangesAnswer::Save);
    form->close();
    EXPECT_EQ(asked, QStringList({"big.bl4 (no Save)"}));
    EXPECT_TRUE(form->isVisible());
}

TEST_F(UnsavedChangesTest, SaveOverAFileChangedOnDiskAsksBeforeReplacingIt) {
    const QString path = Write("track.bl4", fixture.file.bytes);
    Open(path);
    QStringList replaceAsked;
    bool replace = false;
    form->OnAskReplaceChangedFile = [&](const QString& name) {
        replaceAsked << name;
        return replace;
    };
    auto save = [&](const QString& target) {
        Answer(*form->SaveDialog, target);
        Click(form->SaveButton);
    };

    // Unchanged on disk: saved without a question, and again after our own save.
    save(path);
    save(path);
    EXPECT_TRUE(replaceAsked.isEmpty());

    // Someone else rewrites it (another size): No keeps their file and any backup as they are.
    const std::vector<uint8_t> theirs = {'t', 'h', 'e', 'i', 'r', 's'};
    Write("track.bl4", theirs);
    const auto backup = Read(path + ".bak");
    save(path);
    EXPECT_EQ(replaceAsked, QStringList({"track.bl4"}));
    EXPECT_EQ(Read(path), theirs);
    EXPECT_EQ(Read(path + ".bak"), backup);
    // Saving elsewhere asks nothing.
    save(Path("elsewhere.bl4"));
    EXPECT_EQ(replaceAsked.size(), 1);

    // Same size, a later time: still a change. Yes replaces it.
    QThread::msleep(20);
    Write("track.bl4", fixture.file.bytes);
    replace = true;
    save(path);
    EXPECT_EQ(replaceAsked.size(), 2);
    EXPECT_EQ(Read(path), fixture.file.bytes);
    save(path);
    EXPECT_EQ(replaceAsked.size(), 2);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

} // namespace

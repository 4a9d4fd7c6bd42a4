// The tree marks the textures changed since the file was last saved, following the bytes: an
// import marks its texture (and, with a new shared palette, every texture of the directory),
// a save clears every mark, an undo back to the saved bytes clears it and one past the save
// sets it again. Undo and redo select the texture they wrote, so the user sees what came back.

#include <QPushButton>
#include <QUndoStack>

#include "MainFormFixture.h"
#include "WindowFiles.h"
#include "support/ImageFiles.h"

namespace {

class ChangedMarksTest : public MainFormTest {
protected:
    // The marks of the top-level nodes, as a string of 0 and 1.
    std::string Marks() const {
        std::string marks;
        for (int i = 0; i < form->TexsTreeView->NodeCount(); ++i) {
            marks += TTreeView::IsMarkedChanged(Node(i)) ? '1' : '0';
        }
        return marks;
    }

    void ImportDirect(int texture, uint16_t tint) {
        Select(Node(texture));
        Answer(*form->ImpoDialog,
               Write(QString("in%1.tga").arg(tint),
                     fixtures::TrueColourTga(winfix::Rgb565Bands(256, tint), 256, 256)),
               1);
        Click(form->ImpoButton);
    }
};

TEST_F(ChangedMarksTest, MarksFollowTheBytesAgainstTheLastSave) {
    const QString path = Write("track.bl4", winfix::DirectCircuit().file.bytes);
    Open(path);
    EXPECT_EQ(Marks(), "00");
    struct Step {
        const char* what;
        std::function<void()> run;
        const char* marks;
    };
    const Step steps[] = {
        {"import into 0", [&] { ImportDirect(0, 0x1082); }, "10"},
        {"import into 1", [&] { ImportDirect(1, 0x2104); }, "11"},
        {"undo 1: back to its saved bytes", [&] { form->UndoClick(); }, "10"},
        {"redo 1", [&] { form->RedoClick(); }, "11"},
        {"save",
         [&] {
             Answer(*form->SaveDialog, path);
             Click(form->SaveButton);
         },
         "00"},
        {"undo past the save", [&] { form->UndoClick(); }, "01"},
        {"redo to the save", [&] { form->RedoClick(); }, "00"},
        {"import into 0 after the save", [&] { ImportDirect(0, 0x0841); }, "10"},
        {"undo to the save", [&] { form->UndoClick(); }, "00"},
        {"undo both past the save", [&] { form->UndoClick(), form->UndoClick(); }, "11"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        EXPECT_EQ(Marks(), step.marks);
    }
    // A file opened again starts unmarked.
    form->OnAskSaveChanges = [](const QString&, bool) { return TSaveChangesAnswer::Discard; };
    Open(path);
    EXPECT_EQ(Marks(), "00");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(ChangedMarksTest, ANewSharedPaletteMarksEveryTextureOfTheDirectory) {
    Open(Write("track.bl3", winfix::PalettedCircuit().file.bytes));
    Select(Node(0));
    Answer(*form->ImpoDialog,
           Write("new.tga",
                 fixtures::ColourMappedTga(winfix::Pal8Bands(), winfix::Palette(0x3C), 256, 256)),
           1);
    Click(form->ImpoButton);
    EXPECT_EQ(Marks(), "11");
    form->UndoClick();
    EXPECT_EQ(Marks(), "00");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(ChangedMarksTest, UndoAndRedoSelectTheTextureTheyWrite) {
    Open(Write("track.bl4", winfix::DirectCircuit().file.bytes));
    ImportDirect(0, 0x1082);
    ImportDirect(1, 0x2104);
    struct Step {
        const char* what;
        bool undo;
        QModelIndex selected;
    };
    // A rectangle of the texture written shows that texture already: it stays selected.
    Select(Child(0, 1));
    const Step steps[] = {
        {"undo of 1, a rectangle of 0 shown", true, Node(1)},
        {"undo of 0", true, Node(0)},
        {"redo of 0, shown", false, Node(0)},
        {"redo of 1", false, Node(1)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.undo ? form->UndoClick() : form->RedoClick();
        EXPECT_EQ(form->TexsTreeView->Selected(), step.selected);
        EXPECT_EQ(MemoLines().value(1), "  Width  : $00000100");
    }
    // Texture 0 shows the bytes that came back: the first import's.
    Select(Child(0, 1));
    form->UndoClick();
    form->UndoClick();
    EXPECT_EQ(form->TexsTreeView->Selected(), Node(0));
    EXPECT_EQ(ShownTexture(256).pixel(3, 3), Rgb565Colour(winfix::BandColour(3, 3, 256)));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

} // namespace

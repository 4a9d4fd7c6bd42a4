// Edit Externally: the texture's menu and Ctrl+E hand the texture to an editor as a PNG file,
// each save of it is imported as Import would, the preview follows and the caption is marked;
// a refused save says why once; closing or opening another file ends the watch. The editor is
// a stand-in that saves in place or by rename, started as the user's chosen editor is.

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QThread>
#include <QUndoStack>

#include <utility>

#include "MainFormFixture.h"
#include "WindowFiles.h"
#include "ui/EditorLauncher.h"
#include "ui/ExternalEditing.h"
#include "ui/TexturePreview.h"

namespace {

class EditExternallyTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        form->ExternalEditing->SetSettleInterval(20);
        form->OnLaunchEditor = [this](const QString& file) {
            launched << file;
            return QString();
        };
        Open(Write("track.bl4", fixture.file.bytes));
        Select(Child(0, 1));
    }

    // Runs the event loop until done() holds, at most 10 seconds.
    template <typename Done> bool WaitUntil(Done done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 10000) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
        }
        return done();
    }

    // Lets any further reaction to the last save happen.
    void Settle() {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 150) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    uint16_t ContentPixel(int texture, int x, int y) const {
        const uint8_t* at =
            form->Document->Content().Memory() + fixture.pixData[texture] + 2 * (y * 256 + x);
        return static_cast<uint16_t>(at[0] | at[1] << 8);
    }

    // The colour the preview shows at point of the preview control.
    QRgb ShownAt(QPoint point) const {
        const QPoint at = ImageBounds().topLeft() + point;
        return form->ViewPanel->grab(QRect(at, QSize(1, 1))).toImage().pixel(0, 0);
    }

    // The editor's save: the picture in the file, painted plain, in place or by rename.
    static void EditorSaves(const QString& file, QColor colour, bool byRename,
                            QSize size = QSize(256, 256)) {
        QImage image(size, QImage::Format_RGB888);
        image.fill(colour);
        const QString written = byRename ? file + ".tmp" : file;
        QFile out(written);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const std::vector<uint8_t> png = QtPng(image);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<qint64>(png.size()));
        out.close();
        if (byRename) {
            ASSERT_TRUE(fixtures::RenameOver(written.toStdString(), file.toStdString()));
        }
    }

    const winfix::TextureFile fixture = winfix::DirectCircuit();
    QStringList launched;
};

TEST_F(EditExternallyTest, EachSaveInTheEditorIsImportedAndShown) {
    Activate();
    form->Preview->ZoomIn();
    Key(Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(launched.size(), 1);
    const QString file = launched[0];
    EXPECT_EQ(QFileInfo(file).fileName(), "track.bl4.0.png");
    // The file is the texture as PNG.
    const QImage handed(file, "PNG");
    ASSERT_EQ(handed.size(), QSize(256, 256));
    EXPECT_EQ(handed.pixel(200, 10), Rgb565Colour(ContentPixel(0, 200, 10)));
    EXPECT_FALSE(form->isWindowModified());
    int writes = 0;
    QObject::connect(form->Document, &TPodDocument::TextureChanged, form.get(),
                     [&writes] { ++writes; });

    struct Save {
        const char* how;
        QColor colour;
        bool byRename;
    };
    for (const Save& save : {Save{"in place", QColor(0x10, 0x20, 0x30), false},
                             Save{"by rename", QColor(0x80, 0x40, 0x08), true},
                             Save{"by rename again", QColor(0x08, 0x80, 0x40), true}}) {
        SCOPED_TRACE(save.how);
        EditorSaves(file, save.colour, save.byRename);
        const uint16_t expected = Rgb565(save.colour);
        EXPECT_TRUE(WaitUntil([&] { return ContentPixel(0, 5, 5) == expected; }));
        EXPECT_EQ(ContentPixel(0, 255, 255), expected);
        Settle();
        EXPECT_EQ(std::exchange(writes, 0), 1); // each save is written once
        EXPECT_TRUE(form->isWindowModified());
        // The preview shows it at the zoom the user chose, the rectangle still selected.
        EXPECT_EQ(form->Preview->Zoom(), 2);
        EXPECT_EQ(form->TexsTreeView->Selected(), Child(0, 1));
        EXPECT_EQ(MemoLines().value(1), "  Name  : 'wall.tga'");
        EXPECT_EQ(ShownAt(QPoint(20, 20)), Rgb565Colour(expected));
    }
    // Texture 1 is untouched, and nothing was said.
    EXPECT_EQ(ContentPixel(1, 5, 5), winfix::BandColour(5, 5, 256) ^ 0x0841);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(EditExternallyTest, ARefusedSaveSaysWhyOnceAndTheNextSaveIsImported) {
    form->EditExternallyClick();
    ASSERT_EQ(launched.size(), 1);
    const auto before =
        std::vector<uint8_t>(form->Document->Content().Memory(),
                             form->Document->Content().Memory() + form->Document->Content().Size());
    EditorSaves(launched[0], Qt::red, false, QSize(128, 128));
    EXPECT_TRUE(WaitUntil([&] { return !errors.isEmpty(); }));
    Settle();
    EXPECT_EQ(errors, QStringList({"Unsupported image size (required: 256x256)"}));
    EXPECT_EQ(
        std::vector<uint8_t>(form->Document->Content().Memory(),
                             form->Document->Content().Memory() + form->Document->Content().Size()),
        before);
    EXPECT_FALSE(form->isWindowModified());

    EditorSaves(launched[0], Qt::blue, true);
    EXPECT_TRUE(WaitUntil([&] { return ContentPixel(0, 5, 5) == Rgb565(Qt::blue); }));
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(EditExternallyTest, EachImportedSaveIsAStepThatUndoPutsBack) {
    form->EditExternallyClick();
    ASSERT_EQ(launched.size(), 1);
    const QColor first(0x10, 0x20, 0x30);
    for (const QColor colour : {first, QColor(0x80, 0x40, 0x08)}) {
        EditorSaves(launched[0], colour, false);
        EXPECT_TRUE(WaitUntil([&] { return ContentPixel(0, 5, 5) == Rgb565(colour); }));
    }
    EXPECT_EQ(form->Document->UndoStack()->count(), 2);
    EXPECT_EQ(form->Document->UndoStack()->undoText(), "Import track.bl4.0");

    form->UndoClick();
    EXPECT_EQ(ContentPixel(0, 5, 5), Rgb565(first));
    EXPECT_EQ(ShownTexture(256).pixel(20, 20), Rgb565Colour(Rgb565(first)));
    form->UndoClick();
    EXPECT_EQ(
        std::vector<uint8_t>(form->Document->Content().Memory(),
                             form->Document->Content().Memory() + form->Document->Content().Size()),
        fixture.file.content);
    EXPECT_FALSE(form->isWindowModified());
    EXPECT_EQ(ShownTexture(256).pixel(20, 20), Rgb565Colour(winfix::BandColour(20, 20, 256)));

    // The next save in the editor is a new step, as any import.
    EditorSaves(launched[0], Qt::green, true);
    EXPECT_TRUE(WaitUntil([&] { return ContentPixel(0, 5, 5) == Rgb565(Qt::green); }));
    EXPECT_EQ(form->Document->UndoStack()->count(), 1);
    EXPECT_TRUE(form->isWindowModified());
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(EditExternallyTest, ATrueColourSaveForAPalettedTextureAsksOnceAnEditingSession) {
    const auto paletted = winfix::PalettedCircuit();
    Open(Write("track.bl3", paletted.file.bytes));
    Select(Node(0));
    QStringList asked;
    TRemapAnswer answer = TRemapAnswer::Cancel;
    form->OnAskRemap = [&](const QString& name, const QString&) {
        asked << name;
        return answer;
    };
    const auto index = [&](int x, int y) {
        return form->Document->Content().Memory()[paletted.pixData[0] + y * 256 + x];
    };
    form->EditExternallyClick();
    ASSERT_EQ(launched.size(), 1);

    // Cancelled: nothing changes, and the next such save asks again.
    EditorSaves(launched[0], QColor(190, 20, 20), false);
    EXPECT_TRUE(WaitUntil([&] { return asked.size() == 1; }));
    Settle();
    EXPECT_EQ(index(5, 5), 1);
    EXPECT_FALSE(form->isWindowModified());

    answer = TRemapAnswer::Nearest;
    EditorSaves(launched[0], QColor(20, 20, 190), false);
    EXPECT_TRUE(WaitUntil([&] { return index(5, 5) == 3; }));
    // The choice is kept for the session's later saves.
    answer = TRemapAnswer::Cancel;
    EditorSaves(launched[0], QColor(20, 190, 20), true);
    EXPECT_TRUE(WaitUntil([&] { return index(5, 5) == 2; }));
    EXPECT_EQ(asked, QStringList({"track.bl3.0", "track.bl3.0"}));
    const auto palette = winfix::Palette();
    EXPECT_TRUE(std::equal(palette.begin(), palette.end(),
                           form->Document->Content().Memory() + paletted.palData));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(EditExternallyTest, TheTexturesMenuOffersItsCommands) {
    // A right click on texture 1's node selects it and opens its menu.
    TTreeView& tree = *form->TexsTreeView;
    const QPoint at = tree.visualRect(Node(1)).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, tree.viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree.viewport(), &click);
    EXPECT_EQ(tree.currentIndex(), Node(1));
    EXPECT_TRUE(form->TextureMenu->isVisible());
    EXPECT_TRUE(form->EditExternallyAction->isEnabled());
    EXPECT_EQ(form->EditExternallyAction->shortcut(), QKeySequence("Ctrl+E"));
    form->EditExternallyAction->trigger();
    form->TextureMenu->hide();
    EXPECT_EQ(launched.size(), 1);
    EXPECT_EQ(QFileInfo(launched.value(0)).fileName(), "track.bl4.1.png");

    // From the keyboard, the current node's menu (a rectangle's: its own); Export and Import
    // run as their buttons do, on the whole page.
    tree.Select(Child(0, 2));
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QApplication::sendEvent(tree.viewport(), &key);
    EXPECT_TRUE(form->RegionMenu->isVisible());
    form->RegionMenu->hide();
    QString exportName;
    form->ExpoDialog->Executor = [&exportName](TFileDialog& shown) {
        exportName = shown.FileName;
        return false;
    };
    form->ExportAction->trigger();
    form->TextureMenu->hide();
    EXPECT_EQ(exportName, "track.bl4.0.tga");

    // The editor setting: kept as the user gives it, unchanged when cancelled.
    std::optional<QString> answer = QString("\"/opt/My Editor/edit\" %f");
    QString shownCurrent = "none";
    form->OnAskEditorCommand = [&](const QString& current) {
        shownCurrent = current;
        return answer;
    };
    form->EditorSettingAction->trigger();
    EXPECT_EQ(shownCurrent, "");
    EXPECT_EQ(EditorCommand(), "\"/opt/My Editor/edit\" %f");
    answer.reset();
    form->EditorSettingAction->trigger();
    EXPECT_EQ(shownCurrent, "\"/opt/My Editor/edit\" %f");
    EXPECT_EQ(EditorCommand(), "\"/opt/My Editor/edit\" %f");
}

TEST_F(EditExternallyTest, NothingIsHandedOverWithoutAShownTextureOrWhenTheEditorFails) {
    Select(QModelIndex());
    form->EditExternallyClick();
    EXPECT_TRUE(launched.isEmpty());

    Select(Node(0));
    form->OnLaunchEditor = [this](const QString& file) {
        launched << file;
        return QStringLiteral("Cannot start the editor gimp");
    };
    form->EditExternallyClick();
    ASSERT_EQ(launched.size(), 1);
    EXPECT_EQ(errors, QStringList({"Cannot start the editor gimp"}));
    EXPECT_FALSE(form->ExternalEditing->IsEditing(0));
    EXPECT_FALSE(QFile::exists(launched[0]));
}

TEST_F(EditExternallyTest, ClosingOrOpeningAnotherFileEndsTheWatchAndRemovesTheFiles) {
    form->EditExternallyClick();
    ASSERT_EQ(launched.size(), 1);
    const QString folder = QFileInfo(launched[0]).absolutePath();
    // A save made just before opening another file still counts: it is imported and asked about.
    form->ExternalEditing->SetSettleInterval(60000);
    EditorSaves(launched[0], Qt::green, false);
    QStringList asked;
    form->OnAskSaveChanges = [&asked](const QString& name, bool) {
        asked << name;
        return TSaveChangesAnswer::Discard;
    };
    Open(Write("other.bl4", winfix::DirectCircuit().file.bytes));
    EXPECT_EQ(asked, QStringList({"track.bl4"}));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(form->isWindowModified());

    Select(Node(1));
    form->EditExternallyClick();
    ASSERT_EQ(launched.size(), 2);
    const QString second = QFileInfo(launched[1]).absolutePath();
    EXPECT_TRUE(QFileInfo::exists(launched[1]));
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_EQ(asked.size(), 1);
}

TEST_F(EditExternallyTest, TheChosenEditorIsStartedWithTheFileAsOneArgument) {
    // A file name with a blank, and an editor that saves by rename.
    Open(Write("my track.bl4", fixture.file.bytes));
    Select(Node(0));
    SetEditorCommand(QStringLiteral("\"%1\" --rename %f").arg(VELVANE_STAND_IN_EDITOR));
    form->OnLaunchEditor = nullptr;
    form->EditExternallyClick();
    const uint16_t painted = Rgb565(QColor(0x20, 0x40, 0x80));
    EXPECT_TRUE(WaitUntil([&] { return ContentPixel(0, 5, 5) == painted; }));
    // The editor painted the top-left quarter only.
    EXPECT_EQ(ContentPixel(0, 200, 200), winfix::BandColour(200, 200, 256));
    EXPECT_TRUE(form->isWindowModified());
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();

    // An editor that cannot be started is reported.
    SetEditorCommand('"' + Path("no such editor") + '"');
    Select(Node(1));
    form->EditExternallyClick();
    EXPECT_EQ(errors, QStringList({"Cannot start the editor " + Path("no such editor")}));
}

} // namespace

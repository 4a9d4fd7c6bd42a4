// The window as a desktop editor: Save in place, Close and Quit, the caption, Open Recent, the
// picture dialogs' names, formats and memory, the status bar, the help, and several files
// from the command line.

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include "MainFormFixture.h"
#include "WindowFiles.h"
#include "imaging/PodUtils.h"
#include "support/ImageFiles.h"
#include "ui/CommandLine.h"
#include "ui/HelpDialogs.h"
#include "ui/RecentFiles.h"
#include "ui/StatusLine.h"
#include "ui/TexturePreview.h"

namespace {

// Track() writes the file and returns its path without opening it, so a test calls Open(Track())
// before ChangeTexture0(), which selects a node of the file open in the form.
class DesktopEditorTest : public MainFormTest {
protected:
    QString Track() { return Write("track.bl4", winfix::DirectCircuit().file.bytes); }

    // Texture 0 gets other pixels through Import: one step, the document modified.
    void ChangeTexture0() {
        Select(Node(0));
        Answer(
            *form->ImpoDialog,
            Write("new.tga", fixtures::TrueColourTga(winfix::Rgb565Bands(256, 0x1082), 256, 256)));
        Click(form->ImpoButton);
        Unanswered(*form->ImpoDialog);
        // A failed ASSERT in a helper returns from the helper alone; the calling test runs on and
        // is still reported as failed.
        ASSERT_TRUE(form->isWindowModified());
    }

    // Read from the native window, because QWidget::windowTitle() returns the text as it was set,
    // with any [*] placeholder for the modified star unresolved.
    QString Caption() const { return form->windowHandle()->title(); }

    // The RGB565 words of texture in the content.
    std::vector<uint8_t> TexturePixels(int texture) const {
        const TPodTexture& t = form->Document->Texture(texture);
        const uint8_t* at = form->Document->Content().Memory() + t.PixData;
        // Two pointers select the vector's range constructor, so the caller gets a copy of the
        // bytes, two a pixel, that later edits of the document do not touch.
        return {at, at + t.PixelBytes()};
    }

    QStringList MenuTexts(const QMenu& menu) const {
        QStringList texts;
        for (const QAction* action : menu.actions()) {
            // A separator has an empty text and so appears as "" in the list.
            texts << action->text();
        }
        return texts;
    }
};

TEST_F(DesktopEditorTest, SaveWritesOverTheFileOpenWithoutADialogAskingWhenItChangedOnDisk) {
    const QString path = Track();
    // Taken before the first save, to be compared with the backup that the save leaves beside the
    // file.
    const std::vector<uint8_t> original = Read(path);
    Open(path);
    ChangeTexture0();
    // The Save dialog is not answered: it must not show.
    form->SaveAction->trigger();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_FALSE(form->isWindowModified());
    EXPECT_EQ(Read(path + ".bak"), original);
    const std::vector<uint8_t> saved = Read(path);
    EXPECT_NE(saved, original);
    EXPECT_EQ(form->StatusBar->currentMessage(), "Saved track.bl4");

    // Someone else rewrites the file: Save asks first, and No keeps their file.
    QStringList asked;
    bool replace = false;
    // The handler holds replace by reference, so setting the variable later changes the answer
    // without installing another handler.
    form->OnAskReplaceChangedFile = [&](const QString& name) {
        asked << name;
        return replace;
    };
    const std::vector<uint8_t> theirs = {'t', 'h', 'e', 'i', 'r', 's'};
    Write("track.bl4", theirs);
    // Nothing was edited since the first save, so this also shows that Save acts on an unmodified
    // document when the file on disk differs.
    form->SaveAction->trigger();
    EXPECT_EQ(asked, QStringList({"track.bl4"}));
    EXPECT_EQ(Read(path), theirs);
    replace = true;
    form->SaveAction->trigger();
    EXPECT_EQ(asked.size(), 2);
    // The document is the same as at the first save, so writing it again must give the same bytes,
    // with nothing of the foreign content left.
    EXPECT_EQ(Read(path), saved);
    // The backup keeps the oldest version.
    EXPECT_EQ(Read(path + ".bak"), original);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(DesktopEditorTest, TheCaptionNamesTheFileCloseLetsGoOfItAndQuitClosesTheWindow) {
    EXPECT_EQ(Caption(), "Velvane (experimental)");
    Open(Track());
    EXPECT_EQ(Caption(), "track.bl4 - Velvane (experimental)");
    ChangeTexture0();
    EXPECT_EQ(Caption(), "track.bl4* - Velvane (experimental)");

    // Close asks about the change; Cancel keeps the file, Discard lets go of it.
    QStringList asked;
    // Captured by reference below: the first Ctrl+W meets Cancel, the second Discard.
    TSaveChangesAnswer answer = TSaveChangesAnswer::Cancel;
    form->OnAskSaveChanges = [&](const QString& name, bool) {
        asked << name;
        return answer;
    };
    // Qt delivers shortcuts to the active window, so the window must be active before the keys are
    // sent.
    Activate();
    Key(Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(Caption(), "track.bl4* - Velvane (experimental)");
    answer = TSaveChangesAnswer::Discard;
    Key(Qt::Key_W, Qt::ControlModifier);
    // One question for each Ctrl+W, with the bare file name: the star of the caption is no part of
    // it.
    EXPECT_EQ(asked, QStringList({"track.bl4", "track.bl4"}));
    EXPECT_EQ(Caption(), "Velvane (experimental)");
    EXPECT_EQ(form->TexsTreeView->NodeCount(), 0);
    EXPECT_TRUE(form->OpenEdit->text().isEmpty());
    EXPECT_EQ(Enabled(), "10000");
    EXPECT_FALSE(form->CloseAction->isEnabled());

    Key(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(DesktopEditorTest, ExportProposesTheTexturesPictureAndATypeChangesOnlyItsExtension) {
    Open(Track());
    struct Case {
        int texture;
        // The export list starts with TGA: 1 TGA, 2 BMP, 3 PNG. The import list has "All images"
        // in front, so the same formats are one higher there.
        int entry; // 0: as the dialog starts
        const char* proposed;
        const char* written;
    };
    // The order matters, as the cases share one dialog and its last type. The second confirms BMP,
    // so the third is proposed .bmp with no entry chosen; the fourth turns back to TGA, so the PNG
    // case is proposed .tga.
    std::vector<Case> cases = {{0, 0, "track.bl4.0.tga", "track.bl4.0.tga"},
                               {0, 2, "track.bl4.0.tga", "track.bl4.0.bmp"},
                               // The next showing starts on the type last confirmed.
                               {1, 0, "track.bl4.1.bmp", "track.bl4.1.bmp"},
                               {1, 1, "track.bl4.1.bmp", "track.bl4.1.tga"}};
    if (PngAvailable()) {
        cases.push_back({1, 3, "track.bl4.1.tga", "track.bl4.1.png"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        Select(Node(c.texture));
        QString proposed;
        // Takes the place of showing the dialog. It captures variables of this pass of the loop,
        // so every pass installs its own before the click.
        form->ExpoDialog->Executor = [&](TFileDialog& shown) {
            // Must be read before ChooseType, which replaces the extension in FileName.
            proposed = shown.FileName;
            if (c.entry > 0) {
                shown.ChooseType(c.entry);
            }
            // The user accepts the name as the dialog shows it.
            shown.FileName = Path(shown.FileName);
            return true;
        };
        Click(form->ExpoButton);
        EXPECT_EQ(proposed, c.proposed);
        EXPECT_TRUE(Exists(Path(c.written)));
        EXPECT_EQ(form->StatusBar->currentMessage(), QString("Exported ") + c.written);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    QStringList expected = {"track.bl4", "track.bl4.0.bmp", "track.bl4.0.tga", "track.bl4.1.bmp",
                            "track.bl4.1.tga"};
    if (PngAvailable()) {
        expected << "track.bl4.1.png";
    }
    // The PNG was appended at the end but sorts before track.bl4.1.tga, and the folder listing is
    // in name order.
    expected.sort();
    // Comparing the whole folder also catches a file written under the proposed name as well as
    // under the chosen one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), expected);
}

TEST_F(DesktopEditorTest, ImportReadsTheFormatOfTheFileWhateverTheTypeEntry) {
    Open(Track());
    Select(Node(1));
    // Sections 0 to 1 are the first label and its patterns, that is, the entry the import dialog
    // offers first.
    EXPECT_EQ(form->ImpoDialog->Filter.section('|', 0, 1),
              "All images (*.tga *.bmp *.png)|*.tga;*.bmp;*.png");
    struct Case {
        const char* what;
        QString file;
        int entry; // 1 All images, 2 TGA, 3 BMP, 4 PNG
        std::vector<uint8_t> pixels;
    };
    std::vector<Case> cases;
    // Every case has its own tint. With equal pixels, an import that did nothing would pass on
    // what the case before it left in the texture.
    const auto tga = winfix::Rgb565Bands(256, 0x1082);
    cases.push_back({"a TGA under the PNG entry",
                     Write("tga.png", fixtures::TrueColourTga(tga, 256, 256)), 4, tga});
    const auto bmp = winfix::Rgb565Bands(256, 0x2104);
    cases.push_back({"a bitmap named .tga under the TGA entry",
                     Write("bmp.tga", fixtures::TrueColourBmp(bmp, 256, 256)), 2, bmp});
    if (PngAvailable()) {
        // The PNG is built by Qt from the RGB565 pixels widened to 8 bits a channel, so the import
        // has to narrow them to exactly the words they came from.
        const auto png = winfix::Rgb565Bands(256, 0x3186);
        QImage image(256, 256, QImage::Format_RGB32);
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                // Byte offset of the pixel, two bytes each, low byte first: x 3, y 1 gives 2 *
                // (256 + 3) = 518.
                const size_t at = 2 * (static_cast<size_t>(y) * 256 + x);
                image.setPixel(x, y,
                               Rgb565Colour(static_cast<uint16_t>(png[at] | png[at + 1] << 8)));
            }
        }
        cases.push_back({"a PNG under the TGA entry", Write("png.tga", QtPng(image)), 2, png});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Answer(*form->ImpoDialog, c.file, c.entry);
        Click(form->ImpoButton);
        EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
        EXPECT_EQ(TexturePixels(1), c.pixels);
        // Otherwise an error of one case would be reported again under the names of those after
        // it.
        errors.clear();
    }
}

TEST_F(DesktopEditorTest, ImportProposesTheTexturesPictureThatIsInTheFolder) {
    Open(Track());
    Select(Node(1));
    QString proposed;
    form->ImpoDialog->Executor = [&](TFileDialog& shown) {
        proposed = shown.FileName;
        // False stands for Cancel: this showing is there to record the proposed name, and nothing
        // is imported.
        return false;
    };
    Click(form->ImpoButton);
    // The folder holds no picture of texture 1 yet, so the name falls back to the .tga one.
    EXPECT_EQ(proposed, "track.bl4.1.tga");
    // Entry 2 of the export list is BMP. The file this leaves is what changes the next proposal
    // from .tga to .bmp.
    Answer(*form->ExpoDialog, Path("track.bl4.1.bmp"), 2);
    Click(form->ExpoButton);
    form->ImpoDialog->Executor = [&](TFileDialog& shown) {
        proposed = shown.FileName;
        // Open takes the proposed name as it stands.
        shown.FileName = Path(shown.FileName);
        return true;
    };
    Click(form->ImpoButton);
    EXPECT_EQ(proposed, "track.bl4.1.bmp");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(DesktopEditorTest, ThePictureDialogsKeepTheirFolderAndTypeAcrossRuns) {
    ASSERT_TRUE(QDir(dir.path()).mkpath("pictures"));
    Open(Track());
    Select(Node(0));
    Answer(*form->ExpoDialog, Path("pictures/mine.bmp"), 2);
    Click(form->ExpoButton);
    // Entry 3 here and entry 2 in the export above are both BMP. The different numbers show that
    // the two dialogs remember their types separately.
    Answer(*form->ImpoDialog, Path("pictures/mine.bmp"), 3);
    Click(form->ImpoButton);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();

    // Built while the first window still exists, so what it starts with must have been stored when
    // the dialogs were confirmed, not when a window closes.
    TMainForm next;
    // This window is made by hand, so it needs its own handler to turn an error box into a test
    // failure.
    next.OnErrorBox = [](const QString& text) { ADD_FAILURE() << text.toStdString(); };
    const QString pictures = Path("pictures") + "/";
    EXPECT_EQ(next.ExpoDialog->InitialDir, pictures);
    EXPECT_EQ(next.ExpoDialog->FilterIndex(), 2);
    EXPECT_EQ(next.ImpoDialog->InitialDir, pictures);
    EXPECT_EQ(next.ImpoDialog->FilterIndex(), 3);
    // Opening a file elsewhere keeps them; the other dialogs follow the file.
    next.OpenFile(Track());
    EXPECT_EQ(next.ExpoDialog->InitialDir, pictures);
    EXPECT_EQ(next.DumpDialog->InitialDir, dir.path() + "/");
}

TEST_F(DesktopEditorTest, OpenRecentListsTheLastFilesNewestFirstAndOpensThem) {
    const QString track = Track();
    const QString other = Write("other.bl3", winfix::PalettedCircuit().file.bytes);
    form->FillRecentFilesMenu();
    EXPECT_EQ(MenuTexts(*form->RecentMenu), QStringList({"No Recent Files"}));
    Open(track);
    Open(other);
    Open(track);
    form->FillRecentFilesMenu();
    // The track was opened twice but is listed once, moved to the top. The empty string is the
    // separator before Clear Menu.
    EXPECT_EQ(MenuTexts(*form->RecentMenu),
              QStringList({"&1 " + track, "&2 " + other, "", "&Clear Menu"}));
    // Action 1 is the second file, other.bl3. Opening it moves it to the front, which leaves the
    // track at index 1 for the next step.
    form->RecentMenu->actions().at(1)->trigger();
    EXPECT_EQ(form->OpenEdit->text(), "other.bl3");
    EXPECT_EQ(RecentFiles(), QStringList({other, track}));

    // A file no longer there is refused as Open refuses it, and leaves the list.
    ASSERT_TRUE(QFile::remove(track));
    // The menu is a snapshot of the list, so it is filled again before an action is picked by its
    // index.
    form->FillRecentFilesMenu();
    form->RecentMenu->actions().at(1)->trigger();
    EXPECT_EQ(errors, QStringList({"Cannot open file " + track + " (No such file or directory)"}));
    EXPECT_EQ(RecentFiles(), QStringList({other}));

    // Ten at most, the oldest dropped first.
    for (int i = 0; i < 12; ++i) {
        // These files do not exist: adding a name does not check the disk, unlike opening one from
        // the menu.
        AddRecentFile(Path(QString("f%1.bl4").arg(i)));
    }
    const QStringList files = RecentFiles();
    // Twelve names join other.bl3, thirteen in all. The ten newest are f11 down to f2; other.bl3,
    // f0 and f1 drop out.
    ASSERT_EQ(files.size(), 10);
    EXPECT_EQ(files.first(), Path("f11.bl4"));
    EXPECT_EQ(files.last(), Path("f2.bl4"));
    form->FillRecentFilesMenu();
    // The tenth file takes 0 as its access key, so that a single digit serves for all ten.
    EXPECT_EQ(form->RecentMenu->actions().at(9)->text(), "&0 " + Path("f2.bl4"));
    // The last action is Clear Menu, after the ten files and the separator.
    form->RecentMenu->actions().last()->trigger();
    EXPECT_TRUE(RecentFiles().isEmpty());
}

TEST_F(DesktopEditorTest, TheStatusBarShowsTheZoomThePixelAndWhySaveIsNotOffered) {
    Open(Track());
    Select(Node(1));
    EXPECT_EQ(form->StatusBar->ZoomField()->text(), "100%");
    form->ZoomInAction->trigger();
    EXPECT_EQ(form->StatusBar->ZoomField()->text(), "200%");

    // The mouse over page pixel (5, 7) at 2:1.
    const QPoint origin = form->ViewImage->PictureOrigin();
    // At 200% page pixel (5, 7) covers offsets 10 to 11 across and 14 to 15 down. The move goes to
    // (11, 15), the far corner of that square, so a read-out that rounded up would show the wrong
    // pixel.
    QMouseEvent move(QEvent::MouseMove, QPointF(origin + QPoint(2 * 5 + 1, 2 * 7 + 1)),
                     form->Preview->mapToGlobal(QPointF(origin)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(form->Preview, &move);
    const std::vector<uint8_t> pixels = TexturePixels(1);
    // Row 7, column 5 of a page 256 wide: 2 * (7 * 256 + 5) = 3594, the low byte of the pixel.
    const size_t at = 2 * (7 * 256 + 5);
    const QRgb colour = Rgb565Colour(static_cast<uint16_t>(pixels[at] | pixels[at + 1] << 8));
    // The mask drops the alpha byte of the QRgb, and the width of 6 keeps leading zeros, so
    // 0x000841 reads #000841. Upper-casing the whole text is harmless, as the hex digits are its
    // only letters.
    EXPECT_EQ(
        form->StatusBar->PixelField()->text(),
        QString("5, 7 (0-255: 5, 7)  #%1").arg(colour & 0xFFFFFF, 6, 16, QChar('0')).toUpper());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(form->Preview, &leave);
    EXPECT_TRUE(form->StatusBar->PixelField()->text().isEmpty());

    // A confirmation after an undo.
    ChangeTexture0();
    // Takes back the one change made here before other files are opened below.
    form->UndoAction->trigger();
    EXPECT_EQ(form->StatusBar->currentMessage(), "Undone: Import track.bl4.0");

    EXPECT_TRUE(form->StatusBar->Notice().isEmpty());
    struct Case {
        uint32_t key;
        uint32_t blockLength;
        const char* notice;
    };
    // The first file has blockLength 0, so no checksums; the second has a key above 0xFFFF. The
    // third can be saved, and coming last it also shows that the notice of the file before is
    // cleared.
    for (const Case& c :
         {Case{0x4B21, 0,
               "Save is not offered: it has no checksum blocks, so it cannot be written back "
               "encoded"},
          Case{0x12345, 128,
               "Save is not offered: its key $00012345 is not a 16-bit key of a game file"},
          Case{0x4B21, 128, ""}}) {
        Open(Write("case.bl4", winfix::DirectCircuit(c.key, c.blockLength).file.bytes));
        EXPECT_EQ(form->StatusBar->Notice(), c.notice);
    }
}

TEST_F(DesktopEditorTest, ThePixelOfAPalettedPageShowsItsIndex) {
    const auto fixture = winfix::PalettedCircuit();
    Open(Write("track.bl3", fixture.file.bytes));
    Select(Node(0));
    const uint8_t* content = form->Document->Content().Memory();
    // Pixel (2, 3) lies 3 * 256 + 2 = 770 bytes into the texture, one byte a pixel.
    const uint8_t index = content[fixture.pixData[0] + 3 * 256 + 2];
    // Palette entries are three bytes, red, green, blue: index 10 starts at byte 30.
    const uint8_t* entry = content + fixture.palData + 3 * index;
    const QPoint origin = form->ViewImage->PictureOrigin();
    QMouseEvent move(QEvent::MouseMove, QPointF(origin + QPoint(2, 3)),
                     form->Preview->mapToGlobal(QPointF(origin)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(form->Preview, &move);
    // Upper case is applied to the colour by itself, because the read-out has the word "index" in
    // lower case.
    const QString colour = QString("%1%2%3")
                               .arg(entry[0], 2, 16, QChar('0'))
                               .arg(entry[1], 2, 16, QChar('0'))
                               .arg(entry[2], 2, 16, QChar('0'))
                               .toUpper();
    EXPECT_EQ(form->StatusBar->PixelField()->text(),
              QString("2, 3 (0-255: 2, 3)  #%1  index %2").arg(colour).arg(index));
}

// Moves faster than frames are read out once a frame, the last of them when the frame ends;
// leaving the page clears the read-out at once, and a move still waiting is dropped.
TEST_F(DesktopEditorTest, ThePixelIsReadOutOnceAFrameTheLastMoveIncluded) {
    Open(Track());
    Select(Node(1));
    const QPoint origin = form->ViewImage->PictureOrigin();
    const auto moveTo = [&](int x, int y) {
        const QPointF at(origin + QPoint(x, y));
        QMouseEvent move(QEvent::MouseMove, at, form->Preview->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(form->Preview, &move);
    };
    // The first two space-separated parts, so "3, 3 (0-255: 3, 3) ..." is cut to "3, 3".
    const auto shown = [&] { return form->StatusBar->PixelField()->text().section(' ', 0, 1); };
    const auto settle = [] {
        QElapsedTimer waited;
        waited.start();
        // Waits four frames with the event loop running; a plain sleep would leave a pending timer
        // unserved and the last move unread.
        while (waited.elapsed() < 4 * TFrameThrottle::FrameMilliseconds) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    };
    moveTo(1, 1);
    // Checked without running the event loop: the first move after a quiet spell is read out
    // synchronously.
    EXPECT_EQ(shown(), "1, 1");
    moveTo(2, 2);
    moveTo(3, 3);
    // Both later moves fall within the frame begun by the first, so the field stands still; after
    // the wait it goes straight to 3, 3.
    EXPECT_EQ(shown(), "1, 1");
    settle();
    EXPECT_EQ(shown(), "3, 3");

    moveTo(4, 4);
    // The move to 4, 4 comes after a quiet spell and is shown at once, so 5, 5 is the one left
    // waiting when the mouse leaves.
    moveTo(5, 5);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(form->Preview, &leave);
    EXPECT_TRUE(shown().isEmpty());
    // An empty field right after the leave is not enough: a waiting move that was kept would fill
    // it again when its frame ends.
    settle();
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(DesktopEditorTest, TheShortcutsListShowsEachCommandsKeys) {
    // Undo's caption names its step; the list names the command.
    Open(Track());
    ChangeTexture0();
    QMap<QString, QString> keys;
    for (const auto& [command, key] : ShortcutRows(*form)) {
        keys[command] = key;
    }
    // value() gives an empty string for a command that is not in the list, so a missing row fails
    // its comparison like a wrong key does.
    EXPECT_EQ(keys.value("Save"), "Ctrl+S");
    EXPECT_EQ(keys.value("Save PBDF As"), "Ctrl+Shift+S");
    EXPECT_EQ(keys.value("Close"), "Ctrl+W");
    EXPECT_EQ(keys.value("Quit"), "Ctrl+Q");
    EXPECT_EQ(keys.value("Keyboard Shortcuts"), "F1");
    EXPECT_EQ(keys.value("Undo"), "Ctrl+Z");
    EXPECT_EQ(keys.value("Open PBDF"), "Ctrl+O");
    EXPECT_TRUE(AboutText().contains("Licence"));
}

TEST_F(DesktopEditorTest, EachFileOnTheCommandLineOpensInAWindowOfItsOwn) {
    const QString track = Track();
    const QString other = Write("other.bl3", winfix::PalettedCircuit().file.bytes);
    OpenStartFile(*form, {track, other});
    QApplication::processEvents();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(form->OpenEdit->text(), "track.bl4");
    // A QPointer turns null when its object is destroyed, which the last check of the test relies
    // on.
    QPointer<TMainForm> second;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* main = qobject_cast<TMainForm*>(window);
        // The cast and the visibility check pass over other top-level widgets, such as menus and
        // dialogs, and the fixture's own window.
        if (main != nullptr && main != form.get() && main->isVisible()) {
            second = main;
        }
    }
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(second->OpenEdit->text(), "other.bl3");
    EXPECT_NE(second->pos(), form->pos());
    second->close();
    // Deferred deletions normally wait for control to return to an event loop, which does not
    // happen inside the test, so they are delivered explicitly.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
}

// The pixel read-out's field: a text after a quiet spell is painted at once; texts that come
// faster than frames are painted once a frame, the last of them included.
TEST(TextFieldTest, TextsFasterThanFramesArePaintedOnceAFrameTheLastIncluded) {
    TTextField field(QStringLiteral("255, 255"));
    // Counts paint events on their way to the field. Returning false lets them through, so the
    // field still paints as usual.
    struct TPaints : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            count += event->type() == QEvent::Paint;
            return false;
        }
    } paints;
    field.installEventFilter(&paints);
    field.show();
    QApplication::processEvents();
    const auto settle = [] {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 4 * TTextField::FrameMilliseconds) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    };
    // Lets the paints caused by showing the window finish, so that the count taken next is a
    // steady base and the field has had its quiet spell.
    settle();
    const int shown = paints.count;
    field.setText(QStringLiteral("1, 1"));
    QApplication::processEvents();
    EXPECT_EQ(paints.count, shown + 1);
    field.setText(QStringLiteral("2, 2"));
    field.setText(QStringLiteral("3, 3"));
    // The new text is readable at once; what waits for the frame is the painting.
    EXPECT_EQ(field.text(), "3, 3");
    settle();
    // One paint for "1, 1" and one for the pair after it: "2, 2" is replaced before its frame ends
    // and is never painted.
    EXPECT_EQ(paints.count, shown + 2);
    // The same text again paints nothing.
    field.setText(QStringLiteral("3, 3"));
    settle();
    EXPECT_EQ(paints.count, shown + 2);
}

} // namespace

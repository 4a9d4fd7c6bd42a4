// Export All and Import All in the window: every texture to and from a folder of NAME.i.EXT
// images, as the command line's export-all and import-all write and read them. Import All
// reads and checks every image first, then brings each changed texture in as one undo step;
// cancelled, or refused, it changes nothing. Each ends with a summary line for the status bar.

#include <QDir>
#include <QPushButton>
#include <QUndoStack>

#include "MainFormFixture.h"
#include "WindowFiles.h"
#include "support/ImageFiles.h"
#include "ui/FolderCommands.h"

namespace {

class FolderCommandsTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        ASSERT_TRUE(QDir(dir.path()).mkdir("images"));
        folder = Path("images");
        TFolderCommands& commands = *form->FolderCommands;
        commands.OnChooseFolder = [this](const QString&, const QString&) { return folder; };
        commands.OnChooseFormat = [](TImageFormat) { return TImageFormat::Tga; };
        const auto shown = commands.ShowStatus;
        commands.ShowStatus = [this, shown](const QString& line) {
            status = line;
            if (shown) {
                shown(line);
            }
        };
    }

    std::vector<uint8_t> Content() const {
        const TPodBdfStream& content = form->Document->Content();
        return {content.Memory(), content.Memory() + content.Size()};
    }

    int Steps() const { return form->Document->UndoStack()->count(); }

    QString folder;
    QString status;
};

TEST_F(FolderCommandsTest, ExportedImagesComeBackUnchangedAndOneEditedImageIsOneStep) {
    const auto direct = winfix::DirectCircuit();
    Open(Write("track.bl4", direct.file.bytes));
    form->ExportAllAction->trigger();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              QStringList({"track.bl4.0.tga", "track.bl4.1.tga"}));
    EXPECT_EQ(status, "Export All: 2 images written to " + folder);
    EXPECT_EQ(form->StatusBar->currentMessage(), status);
    EXPECT_EQ(Read(folder + "/track.bl4.1.tga"),
              fixtures::TrueColourTga(winfix::Rgb565Bands(256, 0x0841), 256, 256));

    form->FolderCommands->ImportAll();
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(Content(), direct.file.content);
    EXPECT_EQ(status, "Import All: 0 imported, 2 unchanged, 0 without an image");

    // One image edited, the other removed: one step, named for its texture, unsaved.
    const std::vector<uint8_t> edited = winfix::Rgb565Bands(256, 0x2104);
    Write("images/track.bl4.1.tga", fixtures::TrueColourTga(edited, 256, 256));
    ASSERT_TRUE(QFile::remove(folder + "/track.bl4.0.tga"));
    form->FolderCommands->ImportAll();
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(form->Document->UndoStack()->undoText(), "Import track.bl4.1");
    EXPECT_TRUE(std::equal(edited.begin(), edited.end(),
                           form->Document->Content().Memory() + direct.pixData[1]));
    EXPECT_TRUE(form->isWindowModified());
    EXPECT_TRUE(TTreeView::IsMarkedChanged(Node(1)));
    EXPECT_EQ(status, "Import All: 1 imported, 0 unchanged, 1 without an image (not saved yet)");
    form->UndoClick();
    EXPECT_EQ(Content(), direct.file.content);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(FolderCommandsTest, CancelledOrRefusedImportAllChangesNothing) {
    const auto direct = winfix::DirectCircuit();
    Open(Write("track.bl4", direct.file.bytes));
    Write("images/track.bl4.0.tga",
          fixtures::TrueColourTga(winfix::Rgb565Bands(256, 0x1082), 256, 256));
    Write("images/track.bl4.1.tga",
          fixtures::TrueColourTga(winfix::Rgb565Bands(256, 0x2104), 256, 256));

    // Cancelled while the second image is read: the first, already read, is not written.
    form->FolderCommands->OnProgress = [](size_t index, size_t) { return index < 1; };
    form->FolderCommands->ImportAll();
    EXPECT_EQ(Content(), direct.file.content);
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(status, "Import All cancelled: nothing changed");
    form->FolderCommands->OnProgress = nullptr;

    // A refused image (the wrong size) after a good one: the error names it, nothing written.
    Write("images/track.bl4.1.tga", fixtures::TrueColourTga(winfix::Rgb565Bands(128), 128, 128));
    form->ImportAllAction->trigger();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(folder + "/track.bl4.1.tga: ")) << errors[0].toStdString();
    EXPECT_EQ(Content(), direct.file.content);
    EXPECT_EQ(Steps(), 0);

    // An empty folder: nothing to import, said as the command line says it.
    errors.clear();
    folder = dir.path();
    form->ImportAllAction->trigger();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("nothing to import: no image in ")) << errors[0].toStdString();
    // The folder dialog cancelled: nothing happens.
    errors.clear();
    folder.clear();
    form->FolderCommands->ImportAll();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(Steps(), 0);
}

TEST_F(FolderCommandsTest, CancelledExportAllStopsAfterTheImageBeingWritten) {
    Open(Write("track.bl4", winfix::DirectCircuit().file.bytes));
    form->FolderCommands->OnProgress = [](size_t index, size_t) { return index < 1; };
    form->FolderCommands->ExportAll();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"track.bl4.0.tga"}));
    EXPECT_EQ(status, "Export All cancelled after writing 1 of 2 images to " + folder);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

} // namespace

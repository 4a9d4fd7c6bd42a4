// Dump and Save: the content written raw or encoded, the backup of the replaced file, and the
// dialogs' preset names and folders.

#include <QDir>
#include <QPushButton>

#include "MainFormFixture.h"
#include "WindowFiles.h"
#include "platform/MemoryStream.h"

namespace {

// Drives the main window's Dump, Save, Import and Export buttons against files in the test's own
// folder, then judges the result by reading the disk back. A dialog's outcome is set before the
// click that runs it, either through an Executor, which also records what the dialog was preset
// with, or through Answer and Cancel. Messages the window shows gather in errors, so an empty list
// stands for a run without complaint.
TEST_F(MainFormTest, DumpWritesExactlyTheDecodedContent) {
    const auto fixture = winfix::DirectCircuit();
    Open(Write("track.bl4", fixture.file.bytes));
    // Taken before the dump so the last check can tell that writing the content out leaves its
    // stream position where it was.
    const int32_t position = form->Document->Content().Position();
    QString presetName;
    QString presetFolder;
    form->DumpDialog->Executor = [&](TFileDialog& shown) {
        presetName = shown.FileName;
        presetFolder = shown.InitialDir;
        shown.FileName = Path("track");
        return true;
    };
    Click(form->DumpButton);

    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(presetName, "track.bl4.dmp");
    EXPECT_EQ(presetFolder, dir.path() + "/");
    // A name typed without extension gets ".dmp".
    EXPECT_EQ(Read(Path("track.dmp")), fixture.file.content);
    EXPECT_EQ(form->Document->Content().Position(), position);
}

TEST_F(MainFormTest, DumpOfAnEmptyContentWritesAnEmptyFile) {
    Open(Write("tiny.bl4", {1, 2, 3}));
    ASSERT_EQ(Enabled(), "11000");
    Answer(*form->DumpDialog, Path("tiny.dmp"));
    Click(form->DumpButton);
    // Checked apart from the emptiness, so a dump that skipped creating a file for zero bytes
    // would fail here.
    EXPECT_TRUE(Exists(Path("tiny.dmp")));
    EXPECT_TRUE(Read(Path("tiny.dmp")).empty());
}

TEST_F(MainFormTest, SaveKeepsTheOldestVersionAsTheBackup) {
    const auto fixture = winfix::DirectCircuit();
    const QString path = Write("track.bl4", fixture.file.bytes);
    // The 2 is the filter index the file is opened with, and the Save dialog must come up with the
    // same one. presetIndex starts at 0, so a dialog that never ran can't pass for it.
    Open(path, 2);
    QString presetName;
    int presetIndex = 0;
    form->SaveDialog->Executor = [&](TFileDialog& shown) {
        // Read before FileName is overwritten below, or the check would see the test's own answer
        // instead of the preset.
        presetName = shown.FileName;
        presetIndex = shown.FilterIndex();
        shown.FileName = path;
        return true;
    };

    // First save over the file: the old file becomes the backup, the new one equals it.
    Click(form->SaveButton);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(presetName, "track.bl4");
    EXPECT_EQ(presetIndex, 2);
    EXPECT_EQ(Read(path + ".bak"), fixture.file.bytes);
    EXPECT_EQ(Read(path), fixture.file.bytes);

    // After a change, a second save replaces the file alone.
    form->Document->Content().Memory()[fixture.pixData[0]] ^= 0xFF;
    Click(form->SaveButton);
    EXPECT_EQ(Read(path + ".bak"), fixture.file.bytes);
    // The expected file is built apart from the window: the same byte is flipped in the fixture's
    // content, which is then encoded with the same key and block size. XOR with 0xFF inverts all
    // eight bits, so 0x12 would become 0xED and the byte is sure to differ.
    auto changed = fixture.file.content;
    changed[fixture.pixData[0]] ^= 0xFF;
    EXPECT_EQ(Read(path),
              fixtures::EncodePbdf(changed, winfix::CircuitKey, winfix::CircuitBlock).bytes);
}

TEST_F(MainFormTest, SaveLeavesAnExistingBackupAndMakesNoneForANewName) {
    const auto fixture = winfix::DirectCircuit();
    const QString path = Write("track.bl4", fixture.file.bytes);
    // Unlike the track's own bytes, so a backup that was overwritten can be told from one that was
    // kept.
    const std::vector<uint8_t> oldBackup = {'o', 'l', 'd'};
    Write("track.bl4.bak", oldBackup);
    Open(path);
    // Without this change the save would write the same bytes again, and the inequality below
    // could not show that the file was replaced.
    form->Document->Content().Memory()[fixture.pixData[0]] ^= 0xFF;

    Answer(*form->SaveDialog, path);
    Click(form->SaveButton);
    EXPECT_EQ(Read(path + ".bak"), oldBackup);
    EXPECT_NE(Read(path), fixture.file.bytes);

    // Nothing exists under this name, so there is no older version to back up.
    Answer(*form->SaveDialog, Path("copy.bl4"));
    Click(form->SaveButton);
    EXPECT_TRUE(Exists(Path("copy.bl4")));
    EXPECT_FALSE(Exists(Path("copy.bl4.bak")));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(MainFormTest, CancellingDumpOrSaveWritesNothing) {
    Open(Write("track.bl4", winfix::DirectCircuit().file.bytes));
    Cancel(*form->DumpDialog);
    Cancel(*form->SaveDialog);
    Click(form->DumpButton);
    Click(form->SaveButton);
    // Comparing the whole listing, hidden files included, also catches a stray backup or temporary
    // file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"track.bl4"}));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MainFormTest, AWriteThatFailsShowsTheErrorAndKeepsTheWindowUsable) {
    Open(Write("track.bl4", winfix::DirectCircuit().file.bytes));
    Select(Node(0));
    // The folder "missing" is never made, so the file can't be created there.
    Answer(*form->DumpDialog, Path("missing/track.dmp"));
    Click(form->DumpButton);
    EXPECT_EQ(errors, QStringList({"Cannot create file " + Path("missing/track.dmp")}));
    EXPECT_EQ(Enabled(), "11111");
    Answer(*form->DumpDialog, Path("track.dmp"));
    Click(form->DumpButton);
    EXPECT_TRUE(Exists(Path("track.dmp")));

    // The export dialog lets a read-only file through; the write refuses to replace it.
    const std::vector<uint8_t> kept = {'k', 'e', 'p', 't'};
    const QString locked = Write("locked.tga", kept);
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner));
    // The list still holds the failed dump's message, and the next check compares it whole.
    errors.clear();
    Answer(*form->ExpoDialog, locked);
    Click(form->ExpoButton);
    EXPECT_EQ(errors, QStringList({"Cannot create file " + locked}));
    EXPECT_EQ(Read(locked), kept);
}

TEST_F(MainFormTest, ADialogWhoseFolderWasRemovedOpensOnTheDefaultFolder) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("gone"));
    const QString path = Write("gone/track.bl4", winfix::DirectCircuit().file.bytes);
    Open(path);
    Select(Node(0));
    // The file goes first because rmdir removes only an empty folder.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir(dir.path()).rmdir("gone"));

    QStringList folders;
    for (TFileDialog* dialog : {static_cast<TFileDialog*>(form->DumpDialog.get()),
                                static_cast<TFileDialog*>(form->SaveDialog.get()),
                                static_cast<TFileDialog*>(form->ImpoDialog.get()),
                                static_cast<TFileDialog*>(form->ExpoDialog.get())}) {
        // Returning false cancels each dialog once its folder is noted, so no button goes on to
        // read or write a file.
        dialog->Executor = [&folders](TFileDialog& shown) {
            folders << shown.InitialDir;
            return false;
        };
    }
    for (QPushButton* button :
         {form->DumpButton, form->SaveButton, form->ImpoButton, form->ExpoButton}) {
        Click(button);
    }
    // Four entries also show that each button did run its dialog; one that stayed shut would leave
    // the list shorter.
    EXPECT_EQ(folders, QStringList({"", "", "", ""}));
}

} // namespace

// Faults of the disk and the file system while the window writes or reads: every command
// shows a clear error, leaves the user's files byte for byte as they were, leaves no temporary
// file, and the window stays usable.

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "MainFormFixture.h"
#include "WindowFiles.h"
#include "support/BuildTarget.h"
#include "support/FolderFaults.h"

namespace {

using fixtures::FileSizeLimit;

// Every file of the test's folder with its bytes.
std::map<std::string, fixtures::Bytes> Snapshot(const QString& folder) {
    return fixtures::FolderBytes(folder.toStdString());
}

TEST_F(MainFormTest, WritesFailingPartWayLeaveEveryTargetAsItWas) {
    if (fixtures::kBuiltForWindows) {
        GTEST_SKIP() << "Windows has no limit on the size of the files a program writes";
    }
    const auto fixture = winfix::DirectCircuit();
    const QString track = Write("track.bl4", fixture.file.bytes);
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    const QString dump = Write("old.dmp", old);
    const QString image = Write("old.tga", old);
    Open(track);
    Select(Node(0));
    ASSERT_EQ(Enabled(), "11111");
    const auto before = Snapshot(dir.path());
    struct Case {
        const char* what;
        TFileDialog* dialog;
        QAbstractButton* button;
        QString target;
    };
    const Case cases[] = {
        {"dump", form->DumpDialog.get(), form->DumpButton, dump},
        {"export", form->ExpoDialog.get(), form->ExpoButton, image},
        {"save over the opened file", form->SaveDialog.get(), form->SaveButton, track},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        Answer(*c.dialog, c.target);
        {
            FileSizeLimit limit(64 * 1024);
            Click(c.button);
        }
        EXPECT_EQ(errors, QStringList({"Stream write error"}));
        EXPECT_EQ(Snapshot(dir.path()), before); // no .bak, no temporary file
        EXPECT_EQ(Enabled(), "11111");
    }
    // Without the limit the same save goes through, with its backup.
    errors.clear();
    Answer(*form->SaveDialog, track);
    Click(form->SaveButton);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(Read(track + ".bak"), fixture.file.bytes);
}

TEST_F(MainFormTest, AFileThatVanishedBeforeOpenIsReportedAndNothingElseChanges) {
    const auto fixture = winfix::DirectCircuit();
    Open(Write("good.bl4", fixture.file.bytes));
    const QString gone = Write("gone.bl4", fixture.file.bytes);
    ASSERT_TRUE(QFile::remove(gone));
    Open(gone);
    EXPECT_EQ(errors, QStringList({"Cannot open file " + gone + " (No such file or directory)"}));
    EXPECT_EQ(Enabled(), "11100"); // good.bl4 stays open
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"good.bl4"}));
}

TEST_F(MainFormTest, AFileTruncatedWhileOpenIsSavedWholeFromTheLoadedContent) {
    const auto fixture = winfix::DirectCircuit();
    const QString track = Write("track.bl4", fixture.file.bytes);
    Open(track);
    ASSERT_TRUE(errors.isEmpty());
    const auto half = fixture.file.bytes.size() / 2;
    ASSERT_TRUE(QFile::resize(track, static_cast<qint64>(half)));
    const std::vector<uint8_t> truncated(fixture.file.bytes.begin(),
                                         fixture.file.bytes.begin() + static_cast<long>(half));
    // The content was read whole at Open: Save over the cut file restores it, and the backup
    // keeps what was on disk. The cut is a change on disk: the user confirms replacing it.
    QStringList asked;
    form->OnAskReplaceChangedFile = [&asked](const QString& name) {
        asked << name;
        return true;
    };
    Answer(*form->SaveDialog, track);
    Click(form->SaveButton);
    EXPECT_EQ(asked, QStringList({"track.bl4"}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(Read(track), fixture.file.bytes);
    EXPECT_EQ(Read(track + ".bak"), truncated);
}

TEST_F(MainFormTest, WritesIntoAFolderRemovedAfterTheDialogAreReported) {
    const auto fixture = winfix::DirectCircuit();
    Open(Write("track.bl4", fixture.file.bytes));
    Select(Node(0));
    ASSERT_TRUE(QDir(dir.path()).mkdir("gone"));
    const QString folder = Path("gone");
    ASSERT_TRUE(QDir(folder).removeRecursively());
    const auto before = Snapshot(dir.path());
    const QString image = folder + "/tex.tga";
    Answer(*form->ExpoDialog, image);
    Click(form->ExpoButton);
    const QString dump = folder + "/x.dmp";
    Answer(*form->DumpDialog, dump);
    Click(form->DumpButton);
    EXPECT_EQ(errors, QStringList({"Cannot create file " + image, "Cannot create file " + dump}));
    EXPECT_EQ(Snapshot(dir.path()), before);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(Enabled(), "11111");
}

TEST_F(MainFormTest, SaveIntoAReadOnlyFolderKeepsTheFileAndMakesNoBackup) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("ro"));
    const auto fixture = winfix::DirectCircuit();
    const QString track = Write("ro/track.bl4", fixture.file.bytes);
    Open(track);
    const QString folder = Path("ro");
    fixtures::ReadOnlyFolder readOnly(folder.toStdString());
    if (!readOnly.Active()) {
        GTEST_SKIP() << "cannot make a read-only folder here";
    }
    Answer(*form->SaveDialog, track);
    Click(form->SaveButton);
    readOnly.Release();
    EXPECT_EQ(errors, QStringList({"Cannot create file " + track}));
    EXPECT_EQ(Read(track), fixture.file.bytes);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"track.bl4"}));
}

TEST_F(MainFormTest, SaveWhenTheBackupNameIsTakenGoesOnAndKeepsWhatIsThere) {
    const auto fixture = winfix::DirectCircuit();
    const QString track = Write("track.bl4", fixture.file.bytes);
    ASSERT_TRUE(QDir(dir.path()).mkdir("track.bl4.bak"));
    const std::vector<uint8_t> oldest = {'o', 'l', 'd'};
    const QString other = Write("other.bl4", {1, 2});
    const QString otherBackup = Write("other.bl4.bak", oldest);
    QFile::setPermissions(otherBackup, QFile::ReadOwner);
    Open(track);
    for (const QString& target : {track, other}) {
        Answer(*form->SaveDialog, target);
        Click(form->SaveButton);
        EXPECT_EQ(Read(target), fixture.file.bytes);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_TRUE(QFileInfo(track + ".bak").isDir());
    EXPECT_EQ(Read(otherBackup), oldest);
}

} // namespace

namespace {
// The window as the user sees it: the file label, the report, the tree, the buttons.
struct TWindowState {
    QString label;
    QStringList memo;
    int nodes = 0;
    std::string enabled;
    bool operator==(const TWindowState&) const = default;
};
} // namespace

// A folder, a FIFO or a file gone before Open: refused with the system's reason, and the window
// stays as it was before the attempt (the file label too), its file still open.
TEST_F(MainFormTest, AFileThatCannotBeOpenedSaysWhyAndLeavesTheWindowAsItWas) {
    const auto fixture = winfix::DirectCircuit();
    const QString track = Write("track.bl4", fixture.file.bytes);
    Open(track);
    Select(Node(0));
    const auto state = [this] {
        return TWindowState{form->OpenEdit->text(), MemoLines(), form->TexsTreeView->NodeCount(),
                            Enabled()};
    };
    const TWindowState before = state();
    ASSERT_EQ(before.enabled, "11111");
    const QString folder = Path("folder.bl4");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString gone = Path("gone.bl4");
    std::vector<std::pair<QString, QString>> cases = {{folder, "Is a directory"},
                                                      {gone, "No such file or directory"}};
    // Windows keeps no FIFOs in its folders.
    const QString fifo = Path("fifo.bl4");
    if (fixtures::MakeFifo(fifo.toStdU16String())) {
        cases.emplace_back(fifo, "not a regular file");
    } else {
        ASSERT_TRUE(fixtures::kBuiltForWindows) << "cannot make a FIFO";
    }
    const auto files = Snapshot(dir.path());
    for (const auto& [name, reason] : cases) {
        errors.clear();
        Open(name);
        EXPECT_EQ(errors, QStringList({"Cannot open file " + name + " (" + reason + ")"}));
        EXPECT_EQ(state(), before) << name.toStdString();
        EXPECT_EQ(Snapshot(dir.path()), files);
    }
    // The file is still the one open: it saves as ever.
    errors.clear();
    Answer(*form->SaveDialog, track);
    Click(form->SaveButton);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// Dump and Export never write over the opened file, named as it is or through a symbolic link
// (POSIX only: a link Qt makes on Windows is a shortcut, a file of its own).
TEST_F(MainFormTest, DumpAndExportDoNotWriteOverTheOpenedFile) {
    const auto fixture = winfix::DirectCircuit();
    const QString track = Write("track.bl4", fixture.file.bytes);
    struct Case {
        TFileDialog* dialog;
        QAbstractButton* button;
        QString target;
    };
    std::vector<Case> cases = {{form->DumpDialog.get(), form->DumpButton, track}};
    if (!fixtures::kBuiltForWindows) {
        const QString link = Path("link.tga");
        ASSERT_TRUE(QFile::link(track, link));
        cases.push_back({form->ExpoDialog.get(), form->ExpoButton, link});
    }
    Open(track);
    Select(Node(0));
    const auto before = Snapshot(dir.path());
    for (const Case& c : cases) {
        errors.clear();
        Answer(*c.dialog, c.target);
        Click(c.button);
        EXPECT_EQ(errors, QStringList{"Cannot create file " + c.target + ": it is the input file " +
                                      track + ", which this command does not replace"});
        EXPECT_EQ(Snapshot(dir.path()), before);
        EXPECT_EQ(Enabled(), "11111");
    }
}

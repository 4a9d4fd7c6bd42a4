// The watch on the files of textures being edited elsewhere: a save is reported once the file
// has settled, once per new content, whether written in place, in several steps or by rename;
// the private folder and its files go with StopAll. And the editor's command line.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <utility>
#include <vector>

#include "support/BuildTarget.h"
#include "support/FolderFaults.h"
#include "support/TempFiles.h"
#include "ui/EditorLauncher.h"
#include "ui/ExternalEditing.h"

namespace {

class ExternalEditingTest : public ::testing::Test {
protected:
    void SetUp() override {
        editing.SetSettleInterval(20);
        QObject::connect(&editing, &TExternalEditing::Saved,
                         [this](int texture, const QByteArray& content) {
                             reports.emplace_back(texture, content);
                         });
    }

    // Runs the event loop for milliseconds, or until the reports number count.
    void Wait(int milliseconds, size_t count = SIZE_MAX) {
        QElapsedTimer waited;
        waited.start();
        while (reports.size() < count && waited.elapsed() < milliseconds) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
        }
    }

    // Waits for the next report, at most 5 seconds, then a little longer for any other.
    void WaitForReport() {
        Wait(5000, reports.size() + 1);
        Wait(100);
    }

    static void Save(const QString& path, const QByteArray& content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(content), content.size());
    }

    static void SaveByRename(const QString& path, const QByteArray& content) {
        Save(path + ".new", content);
        ASSERT_TRUE(fixtures::RenameOver((path + ".new").toStdString(), path.toStdString()));
    }

    using Report = std::pair<int, QByteArray>;
    TExternalEditing editing;
    std::vector<Report> reports;
};

TEST_F(ExternalEditingTest, BeginWritesTheFileInAPrivateFolder) {
    const QString path = editing.Begin(3, "track.bl4.3.png", "first");
    EXPECT_EQ(QFileInfo(path).fileName(), "track.bl4.3.png");
    EXPECT_EQ(editing.PathOf(3), path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "first");
    // Others' permission bits are POSIX's; on Windows the user's temporary folder is the
    // user's alone.
    if (!fixtures::kBuiltForWindows) {
        const QFileInfo folder(QFileInfo(path).absolutePath());
        EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup |
                                          QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther),
                  QFile::Permissions());
    }
    // Our own write is no save of the editor's.
    Wait(100);
    EXPECT_TRUE(reports.empty());
}

TEST_F(ExternalEditingTest, EachNewContentIsReportedOnceWhetherSavedInPlaceOrByRename) {
    const QString path = editing.Begin(1, "a.png", "first");
    const QString other = editing.Begin(2, "b.png", "other");

    Save(path, "second");
    WaitForReport();
    ASSERT_EQ(reports, std::vector<Report>({{1, "second"}}));

    // The same content again, as an editor's second save without changes: nothing.
    Save(path, "second");
    Wait(150);
    EXPECT_EQ(reports.size(), 1u);

    // Saved by renaming a new file over it, twice: the watch follows the name.
    SaveByRename(path, "third");
    WaitForReport();
    SaveByRename(path, "fourth");
    WaitForReport();
    Save(other, "changed");
    WaitForReport();
    EXPECT_EQ(reports,
              std::vector<Report>({{1, "second"}, {1, "third"}, {1, "fourth"}, {2, "changed"}}));
}

// A file of a texture whose name goes beyond ASCII (the PBDF file's name) is read back under
// that name: the core takes it in UTF-8, Windows in UTF-16.
TEST_F(ExternalEditingTest, ASaveUnderANameBeyondAsciiIsReported) {
    const QString path = editing.Begin(2, QStringLiteral("Strecke \u00E4 \u65E5.bl4.2.png"), "a");
    Save(path, "edited");
    WaitForReport();
    EXPECT_EQ(reports, std::vector<Report>({{2, "edited"}}));
}

// A FIFO put in the file's place is never opened: Begin again leaves it, and CheckNow goes on.
TEST_F(ExternalEditingTest, AFifoInTheFilesPlaceIsLeftUnread) {
    const QString path = editing.Begin(1, "a.png", "first");
    ASSERT_TRUE(QFile::remove(path));
    if (!fixtures::MakeFifo(path.toStdU16String())) {
        GTEST_SKIP() << "Windows keeps no FIFOs in its folders";
    }
    EXPECT_EQ(editing.Begin(1, "a.png", "again"), path);
    editing.CheckNow();
    EXPECT_FALSE(QFileInfo(path).isFile());
    EXPECT_TRUE(reports.empty());
}

TEST_F(ExternalEditingTest, AFileWrittenInStepsIsReportedWholeOnceItSettles) {
    editing.SetSettleInterval(400);
    const QString path = editing.Begin(0, "steps.png", "old");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("part one, ");
    file.flush();
    // The change is seen and the wait for it to settle starts; then the rest comes.
    Wait(100);
    file.write("part two");
    file.close();
    WaitForReport();
    EXPECT_EQ(reports, std::vector<Report>({{0, "part one, part two"}}));
}

TEST_F(ExternalEditingTest, CheckNowReadsAChangedFileWithoutWaiting) {
    editing.SetSettleInterval(60000);
    const QString path = editing.Begin(5, "now.png", "old");
    Save(path, "new");
    editing.CheckNow();
    EXPECT_EQ(reports, std::vector<Report>({{5, "new"}}));
    editing.CheckNow();
    EXPECT_EQ(reports.size(), 1u);
}

// A save that keeps the file's size and time (made within one tick of the clock, or on a file
// system of coarse times) is still read before the content is discarded.
TEST_F(ExternalEditingTest, CheckNowReadsASaveThatKeptTheSizeAndTime) {
    editing.SetSettleInterval(60000);
    const QString path = editing.Begin(5, "same.png", "old");
    const QDateTime handedOut = QFileInfo(path).lastModified();
    Save(path, "new");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(handedOut, QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(QFileInfo(path).lastModified(), handedOut);
    editing.CheckNow();
    EXPECT_EQ(reports, std::vector<Report>({{5, "new"}}));
    editing.CheckNow();
    EXPECT_EQ(reports.size(), 1u);
}

// The editor's file is read as any image of an import: a file far larger than an image of a
// texture (here 5 MiB, of a sparse file) is refused from its size and never read, and so is
// something that is not a regular file; the next real save is reported.
TEST_F(ExternalEditingTest, AFileNoImageOfATextureCanBeIsRefusedUnread) {
    std::vector<std::pair<int, QString>> refusals;
    QObject::connect(&editing, &TExternalEditing::Refused, [&](int texture, const QString& reason) {
        refusals.emplace_back(texture, reason);
    });
    const QString path = editing.Begin(4, "big.png", "first");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(5 << 20));
    }
    editing.CheckNow();
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].first, 4);
    EXPECT_EQ(refusals[0].second, "Image file " + path +
                                      " is too large: 5242880 bytes, where the image of a texture "
                                      "takes at most 4 MiB");
    EXPECT_TRUE(reports.empty());
    Save(path, "second");
    editing.CheckNow();
    EXPECT_EQ(reports, std::vector<Report>({{4, "second"}}));
}

TEST_F(ExternalEditingTest, BeginAgainKeepsAnEditorsSaveAndStopAllRemovesEverything) {
    const QString path = editing.Begin(1, "a.png", "first");
    // Unchanged since written: written again with the content of now.
    EXPECT_EQ(editing.Begin(1, "a.png", "again"), path);
    Save(path, "edited");
    WaitForReport();
    ASSERT_EQ(reports.size(), 1u);
    // The editor's save is what Velvane knows now: a new Begin writes over it...
    editing.Begin(1, "a.png", "after");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "after");
    file.close();
    // ...but not over a save not yet read.
    editing.SetSettleInterval(60000);
    Save(path, "unread");
    editing.Begin(1, "a.png", "would lose it");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "unread");
    file.close();

    const QString folder = QFileInfo(path).absolutePath();
    editing.End(1);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(editing.IsEditing(1));
    editing.Begin(2, "b.png", "b");
    editing.StopAll();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(editing.IsEditing(2));
}

TEST(EditorLauncherTest, TheCommandLineGivesTheProgramAndItsArgumentsWithTheFile) {
    const QString file = "/tmp/velvane-x/my track.bl4.0.png";
    struct Case {
        QString command;
        QStringList words;
    };
    for (const Case& c : {Case{"", {}}, Case{"   ", {}}, Case{"gimp", {"gimp", file}},
                          Case{"\"/opt/My Editor/edit\" --new-window",
                               {"/opt/My Editor/edit", "--new-window", file}},
                          Case{"krita %f --nosplash", {"krita", file, "--nosplash"}},
                          // Inside an argument too.
                          Case{"edit --out=%f", {"edit", "--out=" + file}}}) {
        EXPECT_EQ(EditorInvocation(c.command, file), c.words) << c.command.toStdString();
    }
}

} // namespace

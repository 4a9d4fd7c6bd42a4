// What a save leaves on disk when it fails and when the file system lacks a feature: the target
// is the old file or the new one, never a mix; the backup is the old file; no temporary file is
// left behind. Each case runs with the unnamed temporary file and with the named one taken
// where the file system has none. (DurableSavePosixTest.cpp: permission bits, killed saves.)
#include <gtest/gtest.h>

#include <filesystem>

#include "DurableSaveFixtures.h"
#include "pbdf/BackupSave.h"
#include "pbdf/PodBdfStream.h"
#include "platform/FileUtils.h"
#include "platform/PendingFile.h"
#include "platform/SafeFileWriter.h"
#include "platform/StreamErrors.h"
#include "support/BuildTarget.h"
#include "support/FolderFaults.h"
#include "support/TempFiles.h"

using namespace fixtures;
using namespace durable;
namespace fs = std::filesystem;

TEST(DurableSave, TheTemporaryFileHasNoNameWhereTheFileSystemAllows) {
    for (const TempForm& form : kTempForms) {
        SCOPED_TRACE(form.what);
        Forced forced(form.forced);
        TempDir dir;
        const std::string target = dir.File("out.bin");
        const Bytes bytes = {1, 2, 3, 4, 5};
        {
            TSafeFileWriter out(target);
            out.WriteBuffer(bytes.data(), 5);
            const Files during = FolderBytes(dir.Path());
            if (form.forced.NoUnnamedTempFiles || kBuiltForWindows) {
                ASSERT_EQ(during.size(), 1u);
                EXPECT_EQ(during.begin()->first.rfind(".out.bin.velvane-", 0), 0u);
            } else {
                EXPECT_TRUE(during.empty());
            }
            out.Commit();
        }
        EXPECT_EQ(FolderBytes(dir.Path()), (Files{{"out.bin", bytes}}));
        {
            TSafeFileWriter dropped(target); // no Commit(): as when an error passes
            dropped.WriteBuffer(bytes.data(), 2);
        }
        EXPECT_EQ(FolderBytes(dir.Path()), (Files{{"out.bin", bytes}}));
    }
}

TEST(DurableSave, FailuresLeaveEveryFileAsItWasAndNoTemporaryFile) {
    for (const TempForm& form : kTempForms) {
        SCOPED_TRACE(form.what);
        Forced forced(form.forced);
        TempDir dir;
        const std::string old = dir.File("old.bl4");
        const std::string locked = dir.File("locked.bl4");
        WriteFile(old, {'o', 'l', 'd'});
        WriteFile(locked, {'l', 'o', 'c', 'k'});
        fs::permissions(Utf8Path(locked), fs::perms::owner_read | fs::perms::group_read |
                                              fs::perms::others_read); // read-only on Windows

        fs::create_directory(dir.File("folder.bl4"));
        TPodBdfStream s;
        Fill(s, Bytes(256 * 1024, 7));
        const Files before = FolderBytes(dir.Path());
        if (!kBuiltForWindows) {            // Windows has no file-size limit to fill the disk with
            FileSizeLimit limit(64 * 1024); // the disk fills part-way
            EXPECT_THROW(s.SaveToFile(old), EWriteError);
        }
        for (const std::string& target :
             {locked, dir.File("folder.bl4"), dir.File("gone/new.bl4")}) {
            try {
                s.SaveToFile(target);
                ADD_FAILURE() << "saved " << target;
            } catch (const EFCreateError& e) {
                EXPECT_EQ(std::string(e.what()), "Cannot create file " + target);
            }
        }
        EXPECT_EQ(FolderBytes(dir.Path()), before);
    }
}

TEST(DurableSave, NamesUpToTheFileSystemLimitAreWritten) {
    std::string accented; // 2-byte UTF-8 characters: a cut must not split one
    for (int i = 0; i < 125; ++i) {
        accented += "\xC3\xA9";
    }
    const std::string names[] = {
        std::string(240, 'a'),
        std::string(251, 'b') + ".bl4",
        accented + ".bl4",
    };
    for (const TempForm& form : kTempForms) {
        Forced forced(form.forced);
        for (const std::string& name : names) {
            SCOPED_TRACE(std::string(form.what) + ", " + std::to_string(name.size()) + " bytes");
            TempDir dir;
            const std::string target = dir.File(name);
            TPodBdfStream s;
            Fill(s, {1, 1, 1, 1});
            SaveWithBackup(s, target);
            EXPECT_EQ(FolderBytes(dir.Path()), (Files{{name, {1, 1, 1, 1}}}));
            Fill(s, {2, 2, 2, 2});
            SaveWithBackup(s, target);
            Files expected{{name, {2, 2, 2, 2}}};
            if (name.size() + 4 <= 255) { // else no backup name fits: the save goes on without
                expected[name + ".bak"] = {1, 1, 1, 1};
            }
            EXPECT_EQ(FolderBytes(dir.Path()), expected);
        }
    }
}

TEST(DurableSave, TemporaryNamesAreCutToTheLimitBetweenCharacters) {
    struct Case {
        std::string target;
        size_t nameMax;
        std::string expected;
    };
    const Case cases[] = {
        {"dir/track.bl4", 255, "dir/.track.bl4.velvane-XXXXXX"},
        {"track.bl4", 20, ".trac.velvane-XXXXXX"},
        // "é" is two bytes: four bytes are free, two characters fit
        {"d/\xC3\xA9\xC3\xA9\xC3\xA9", 20, "d/.\xC3\xA9\xC3\xA9.velvane-XXXXXX"},
        // three bytes free: the second character would be cut, so only one is kept
        {"d/\xC3\xA9\xC3\xA9\xC3\xA9", 19, "d/.\xC3\xA9.velvane-XXXXXX"},
        {"x", 10, "..velvane-XXXXXX"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PendingNameTemplate(c.target, c.nameMax), c.expected) << c.target;
    }
}

TEST(DurableSave, WithoutHardLinksOrANoReplaceRenameTheBackupIsStillMade) {
    struct Form {
        const char* what;
        TFileSystemFallbacks forced;
    };
    const Form forms[] = {
        {"hard links", {}},
        {"no hard links", {.NoHardLinks = true}},
        {"neither", {.NoHardLinks = true, .NoNoReplaceRename = true}},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.what);
        Forced forced(form.forced);
        TempDir dir;
        const std::string name = dir.File("RACE.bl4");
        WriteFile(name, {'o', 'l', 'd'});
        fs::permissions(Utf8Path(name),
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        TPodBdfStream s;
        Fill(s, {1, 2, 3, 4});
        SaveWithBackup(s, name);
        EXPECT_EQ(FolderBytes(dir.Path()),
                  (Files{{"RACE.bl4", {1, 2, 3, 4}}, {"RACE.bl4.bak", {'o', 'l', 'd'}}}));
        if (!kBuiltForWindows) { // Windows has no permission bits
            EXPECT_EQ(ModeOf(name), 0640u);
        }
        // The backup keeps the oldest version.
        Fill(s, {5, 6, 7, 8});
        SaveWithBackup(s, name);
        EXPECT_EQ(FolderBytes(dir.Path()),
                  (Files{{"RACE.bl4", {5, 6, 7, 8}}, {"RACE.bl4.bak", {'o', 'l', 'd'}}}));
        // A failed save: the file is back under its own name, and no backup is left.
        fs::remove(name + ".bak");
        Fill(s, {1, 2, 3, 4}, 0x4B21, 1); // refused by the writer
        EXPECT_THROW(SaveWithBackup(s, name), EStreamError);
        EXPECT_EQ(FolderBytes(dir.Path()), (Files{{"RACE.bl4", {5, 6, 7, 8}}}));
    }
}

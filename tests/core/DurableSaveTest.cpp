// What a save leaves on disk when it is killed, when it fails and when the file system lacks a
// feature: the target is the old file or the new one, never a mix; the backup is the old file;
// no temporary file is left behind. Each case runs with the unnamed temporary file and with
// the named one taken where the file system has none.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "pbdf/BackupSave.h"
#include "pbdf/PodBdfStream.h"
#include "platform/FileSystemFallbacks.h"
#include "platform/PendingFile.h"
#include "platform/SafeFileWriter.h"
#include "platform/StreamErrors.h"
#include "support/FolderFaults.h"
#include "support/PbdfEncoder.h"
#include "support/TempFiles.h"

using namespace fixtures;
namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, Bytes>;

// Forces file-system fallbacks for its lifetime.
class Forced {
public:
    explicit Forced(TFileSystemFallbacks forced) : saved_(ForcedFileSystemFallbacks()) {
        ForcedFileSystemFallbacks() = forced;
    }
    ~Forced() { ForcedFileSystemFallbacks() = saved_; }
    Forced(const Forced&) = delete;
    Forced& operator=(const Forced&) = delete;

private:
    TFileSystemFallbacks saved_;
};

struct TempForm {
    const char* what;
    TFileSystemFallbacks forced;
};
const TempForm kTempForms[] = {
    {"unnamed temporary file", {}},
    {"named temporary file", {.NoUnnamedTempFiles = true}},
};

// A raw stream: saved, its bytes come out as they are.
void Fill(TPodBdfStream& s, const Bytes& bytes, uint32_t key = 0, int32_t blockLength = 0) {
    s.Reset();
    if (!bytes.empty()) {
        s.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    s.XorKey = key;
    s.BlockLength = blockLength;
}

mode_t ModeOf(const std::string& name) {
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool StartsWith(const Bytes& whole, const Bytes& part) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

} // namespace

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
            if (form.forced.NoUnnamedTempFiles) {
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

TEST(DurableSave, ReplacedFilesKeepTheirPermissionBitsNewOnesFollowTheUmask) {
    const mode_t mask = ::umask(022);
    for (const TempForm& form : kTempForms) {
        SCOPED_TRACE(form.what);
        Forced forced(form.forced);
        TempDir dir;
        TPodBdfStream s;
        Fill(s, {1, 2, 3, 4});
        s.SaveToFile(dir.File("new.bin"));
        EXPECT_EQ(ModeOf(dir.File("new.bin")), 0644u);
        WriteFile(dir.File("old.bin"), {9});
        ::chmod(dir.File("old.bin").c_str(), 0640);
        s.SaveToFile(dir.File("old.bin"));
        EXPECT_EQ(ModeOf(dir.File("old.bin")), 0640u);
        EXPECT_EQ(FolderBytes(dir.Path()), (Files{{"new.bin", {1, 2, 3, 4}}, //
                                                  {"old.bin", {1, 2, 3, 4}}}));
    }
    ::umask(mask);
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
        ::chmod(locked.c_str(), 0444);
        fs::create_directory(dir.File("folder.bl4"));
        TPodBdfStream s;
        Fill(s, Bytes(256 * 1024, 7));
        const Files before = FolderBytes(dir.Path());
        {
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
        ::chmod(name.c_str(), 0640);
        TPodBdfStream s;
        Fill(s, {1, 2, 3, 4});
        SaveWithBackup(s, name);
        EXPECT_EQ(FolderBytes(dir.Path()),
                  (Files{{"RACE.bl4", {1, 2, 3, 4}}, {"RACE.bl4.bak", {'o', 'l', 'd'}}}));
        EXPECT_EQ(ModeOf(name), 0640u);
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

// A saving process killed at moments spread over its whole run (start-up, encoding, writing,
// flushing, renaming, exit). The target is the old or the new file, the backup the old one. An
// unnamed temporary file never outlives the process; the only name it can leave is the one it
// holds between its link and the rename over an existing target, and then it is complete.
// The named temporary file of the fallback can stay behind, cut short: it never replaces the
// target.
TEST(DurableSave, AKilledSaveLeavesTheOldOrTheNewFileAndNoPartialFile) {
    constexpr uint32_t kKey = 0x4B21;
    constexpr uint32_t kBlock = 0x1000;
    constexpr size_t kBlocks = 512; // 8 MiB
    constexpr int kKills = 6;
    const Bytes oldFile = EncodeWords(PlainWords(kBlocks, kBlock, 1), kKey, kBlock);
    const std::vector<uint32_t> newPlain = PlainWords(kBlocks, kBlock, 2);
    const Bytes newFile = EncodeWords(newPlain, kKey, kBlock);
    TPodBdfStream s;
    Fill(s, ContentBytes(newPlain), kKey, kBlock);
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    for (const TempForm& form : kTempForms) {
        SCOPED_TRACE(form.what);
        Forced forced(form.forced); // the child inherits it
        TempDir dir;
        const std::string target = dir.File("race.bl4");
        // Runs one save from the old file in a child; kills it after killAfter when given.
        auto save = [&](std::chrono::microseconds killAfter) {
            fs::remove_all(dir.Path());
            fs::create_directories(dir.Path());
            WriteFile(target, oldFile);
            const pid_t child = ::fork();
            if (child == 0) {
                try {
                    SaveWithBackup(s, target);
                } catch (...) {
                    ::_exit(1);
                }
                ::_exit(0);
            }
            if (killAfter.count() > 0) {
                std::this_thread::sleep_for(killAfter);
                ::kill(child, SIGKILL);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            return status;
        };
        const auto start = std::chrono::steady_clock::now();
        const int status = save(std::chrono::microseconds(0));
        const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_EQ(FolderBytes(dir.Path()),
                  (Files{{"race.bl4", newFile}, {"race.bl4.bak", oldFile}}));
        for (int kill = 0; kill < kKills; ++kill) {
            // One moment in each sixth of the run.
            std::uniform_int_distribution<long> within(kill * whole.count() / kKills,
                                                       (kill + 1) * whole.count() / kKills);
            const std::chrono::microseconds at(within(random) + 1);
            SCOPED_TRACE("killed after " + std::to_string(at.count()) + " of " +
                         std::to_string(whole.count()) + " us");
            save(at);
            Files files = FolderBytes(dir.Path());
            ASSERT_EQ(files.count("race.bl4"), 1u);
            const Bytes left = files["race.bl4"];
            EXPECT_TRUE(left == oldFile || left == newFile);
            if (files.count("race.bl4.bak") != 0) {
                EXPECT_EQ(files["race.bl4.bak"], oldFile);
            } else {
                EXPECT_EQ(left, oldFile); // the backup comes before the new file
            }
            files.erase("race.bl4");
            files.erase("race.bl4.bak");
            for (const auto& [name, bytes] : files) {
                EXPECT_EQ(name.rfind(".race.bl4.velvane-", 0), 0u) << name;
                if (form.forced.NoUnnamedTempFiles) {
                    EXPECT_TRUE(StartsWith(newFile, bytes)) << name;
                } else {
                    EXPECT_EQ(bytes, newFile) << name;
                    EXPECT_EQ(left, oldFile) << name;
                }
            }
        }
    }
}

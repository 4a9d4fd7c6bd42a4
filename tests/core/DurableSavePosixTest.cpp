// Saves on POSIX: permission bits of replaced and new files, and what a save killed at any
// moment leaves on disk.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "DurableSaveFixtures.h"
#include "pbdf/BackupSave.h"
#include "pbdf/PodBdfStream.h"
#include "support/FolderFaults.h"
#include "support/PbdfEncoder.h"
#include "support/StreamBytes.h"
#include "support/TempFiles.h"

using namespace fixtures;
using namespace durable;
namespace fs = std::filesystem;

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

// A socket at the target is connected to and written into, as a device or FIFO is: the reader
// at its other end receives every byte, and the socket stays a socket.
TEST(DurableSave, ASocketTargetIsWrittenIntoAsAStream) {
    TempDir dir;
    const std::string path = dir.File("sock");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    Bytes received;
    std::thread reader([&] {
        const int connection = ::accept(listener, nullptr, nullptr);
        char buffer[4096];
        for (ssize_t n = 0;
             connection >= 0 && (n = ::read(connection, buffer, sizeof buffer)) > 0;) {
            received.insert(received.end(), buffer, buffer + n);
        }
        ::close(connection);
    });
    TPodBdfStream s;
    const Bytes content = RandomBytes(100000, 3);
    Fill(s, content);
    s.SaveContentToFile(path);
    reader.join();
    ::close(listener);
    EXPECT_EQ(received, content);
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
}

// Faults a user's disk and folders can cause: every command reports a clear error, leaves an
// existing target byte for byte as it was, and leaves no temporary file behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "CliFixtures.h"

using namespace clifix;
namespace fs = std::filesystem;

namespace {
// Every file below the folder with its bytes.
std::map<std::string, std::vector<uint8_t>> Snapshot(const fs::path& folder) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().filename() != ".stderr") {
            files[entry.path().string()] = ReadFile(entry.path().string());
        }
    }
    return files;
}

// Makes a folder read-only for everyone, root included (root ignores mode bits, so it is also
// made immutable where the file system allows). False when that cannot be arranged.
bool MakeReadOnly(const std::string& folder) {
    ::chmod(folder.c_str(), 0555);
    if (::geteuid() != 0) {
        return true;
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    const bool ok = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                    (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (fd >= 0) {
        ::close(fd);
    }
    return ok;
}

void MakeWritable(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    ::chmod(folder.c_str(), 0755);
}
} // namespace

TEST(CliFaults, AWriteFailingPartWayLeavesEveryTargetAsItWas) {
    Fixture f;
    // Each target exists with old bytes; the limit lets 64 KiB out, every output is larger.
    const std::string image = f.dir.File("old.bmp");
    const std::string dump = f.dir.File("old.dmp");
    const std::string saved = f.dir.File("old.bl4");
    fs::create_directory(f.dir.File("all"));
    const std::string allFirst = f.dir.File("all/city.bl4.0.tga");
    for (const std::string& target : {image, dump, saved, allFirst}) {
        WriteFile(target, {'o', 'l', 'd'});
    }
    ASSERT_EQ(Cli(f.dir, {"export", f.file, "0", f.dir.File("in.bmp")}).code, 0);
    // An edited image for import-all, so that it has something to save.
    fs::create_directory(f.dir.File("edited"));
    std::vector<uint8_t> edited = ReadFile(f.dir.File("in.bmp"));
    edited[54] ^= 0xF8;
    WriteFile(f.dir.File("edited/city.bl4.0.bmp"), edited);
    const auto before = Snapshot(f.dir.Path());
    // The error names the file being written and the system's reason (EFBIG past the limit).
    const std::string tooLarge = ": Stream write error (File too large)\n";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"export", f.file, "0", image}, image + tooLarge},
        {{"dump", f.file, dump}, dump + tooLarge},
        {{"save", f.file, saved}, saved + tooLarge},
        {{"export-all", f.file, f.dir.File("all")},
         allFirst + tooLarge + "velvane-cli: export-all stopped after writing 0 of 3 files\n"},
        {{"import", f.file, "0", f.dir.File("in.bmp")}, f.file + tooLarge},
        {{"import-all", f.file, f.dir.File("edited")}, f.file + tooLarge},
    };
    for (const Case& c : cases) {
        const Result r = Cli(f.dir, c.args, 64 * 1024);
        EXPECT_EQ(r.code, 1) << c.args[0];
        EXPECT_EQ(r.err, "velvane-cli: " + c.err) << c.args[0];
        EXPECT_EQ(Snapshot(f.dir.Path()), before) << c.args[0];
    }
}

TEST(CliFaults, StandardOutputThatCannotBeWritten) {
    Fixture f;
    for (const char* command : {"dump", "list", "info"}) {
        std::vector<std::string> args = {command, f.file};
        if (args[0] == "dump") {
            args.emplace_back("-");
        }
        const Result r = Cli(f.dir, args, 0, "/dev/full");
        EXPECT_EQ(r.code, 1) << command;
        EXPECT_EQ(r.err,
                  "velvane-cli: standard output: Stream write error (No space left on device)\n")
            << command;
    }
}

TEST(CliFaults, ExportAllSaysHowManyFilesItWroteBeforeItStopped) {
    Fixture f;
    const std::string folder = f.dir.File("out");
    const std::string obstacle = folder + "/city.bl4.1.tga";
    fs::create_directories(obstacle);
    const Result r = Cli(f.dir, {"export-all", f.file, folder});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "velvane-cli: Cannot create file " + obstacle +
                         " (Is a directory)\nvelvane-cli: export-all stopped after writing 1 of 3 "
                         "files\n");
    EXPECT_EQ(r.out, folder + "/city.bl4.0.tga\n");
    EXPECT_TRUE(fs::exists(folder + "/city.bl4.0.tga"));
    EXPECT_FALSE(fs::exists(folder + "/city.bl4.2.tga"));
}

TEST(CliFaults, TargetsThatCannotBeWritten) {
    Fixture f;
    fs::create_directory(f.dir.File("folder.tga"));
    const std::string readOnly = f.dir.File("locked.bl4");
    WriteFile(readOnly, {'l', 'o', 'c', 'k'});
    ::chmod(readOnly.c_str(), 0444);
    struct Case {
        std::vector<std::string> args;
        std::string target;
        std::string reason;
    };
    const Case cases[] = {
        {{"export", f.file, "0", f.dir.File("folder.tga")},
         f.dir.File("folder.tga"),
         "Is a directory"},
        {{"dump", f.file, f.dir.File("gone/x.dmp")},
         f.dir.File("gone/x.dmp"),
         "No such file or directory"},
        {{"save", f.file, readOnly}, readOnly, "Permission denied"},
    };
    const auto before = Snapshot(f.dir.Path());
    for (const Case& c : cases) {
        const Result r = Cli(f.dir, c.args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, "velvane-cli: Cannot create file " + c.target + " (" + c.reason + ")\n");
        EXPECT_EQ(Snapshot(f.dir.Path()), before);
    }
    EXPECT_FALSE(fs::exists(readOnly + ".bak"));
    const Result all = Cli(f.dir, {"export-all", f.file, f.dir.File("city.bl4/sub")});
    EXPECT_EQ(all.code, 1); // a file stands where the folder should be
    EXPECT_EQ(all.err, "velvane-cli: Cannot create folder " + f.dir.File("city.bl4/sub") +
                           " (Not a directory)\n");
}

TEST(CliFaults, ReadOnlyFolder) {
    Fixture f;
    const std::string folder = f.dir.File("ro");
    fs::create_directory(folder);
    const std::string target = folder + "/city.bl4";
    WriteFile(target, f.bytes);
    if (!MakeReadOnly(folder)) {
        MakeWritable(folder);
        GTEST_SKIP() << "cannot make a read-only folder here";
    }
    const Result save = Cli(f.dir, {"save", f.file, target});
    const Result imp = Cli(f.dir, {"import", target, "0", f.dir.File("none.tga")});
    const Result dump = Cli(f.dir, {"dump", f.file, folder + "/x.dmp"});
    MakeWritable(folder);
    // The reason is the system's: permission denied, or not permitted (root, immutable folder).
    EXPECT_EQ(save.code, 1);
    EXPECT_THAT(save.err, testing::StartsWith("velvane-cli: Cannot create file " + target + " ("));
    EXPECT_THAT(save.err, testing::EndsWith(")\n"));
    EXPECT_EQ(imp.code, 1); // the image is missing: nothing is tried
    EXPECT_THAT(dump.err,
                testing::StartsWith("velvane-cli: Cannot create file " + folder + "/x.dmp ("));
    EXPECT_EQ(ReadFile(target), f.bytes);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(CliFaults, ABackupNameAlreadyTakenIsLeftAlone) {
    Fixture f;
    const std::string target = f.dir.File("race.bl4");
    WriteFile(target, {1});
    // A read-only backup file: it is the oldest version, kept; the save goes on.
    WriteFile(target + ".bak", {2});
    ::chmod((target + ".bak").c_str(), 0444);
    ASSERT_EQ(Cli(f.dir, {"save", f.file, target}).code, 0);
    EXPECT_EQ(ReadFile(target), f.bytes);
    EXPECT_EQ(ReadFile(target + ".bak"), (std::vector<uint8_t>{2}));
    // A folder of the backup's name: the save goes on without a backup.
    const std::string other = f.dir.File("other.bl4");
    WriteFile(other, {3});
    fs::create_directory(other + ".bak");
    ASSERT_EQ(Cli(f.dir, {"save", f.file, other}).code, 0);
    EXPECT_EQ(ReadFile(other), f.bytes);
    EXPECT_TRUE(fs::is_directory(other + ".bak"));
}

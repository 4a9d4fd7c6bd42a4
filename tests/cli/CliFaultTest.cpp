// Faults a user's disk and folders can cause: every command reports a clear error, leaves an
// existing target byte for byte as it was, and leaves no temporary file behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "CliFixtures.h"
#include "support/FolderFaults.h"

using namespace clifix;
namespace fs = std::filesystem;

TEST(CliFaults, AWriteFailingPartWayLeavesEveryTargetAsItWas) {
    if (CliIsWindowsBuild()) {
        GTEST_SKIP() << "needs a POSIX file-size limit (RLIMIT_FSIZE), which a Windows program "
                        "does not have";
    }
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
    const auto before = FolderBytes(f.dir.Path());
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
        EXPECT_EQ(FolderBytes(f.dir.Path()), before) << c.args[0];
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
        const std::string message =
            "velvane-cli: standard output: Stream write error (No space left on device)\n";
        if (CliIsWindowsBuild()) {
            // Under wine /dev/full is a character device, which the Windows C runtime writes
            // unbuffered: a short output fails at a write before the final flush, and the
            // reason is not known there.
            EXPECT_EQ(r.err.substr(0, 48), message.substr(0, 48)) << command;
        } else {
            EXPECT_EQ(r.err, message) << command;
        }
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
    const auto before = FolderBytes(f.dir.Path());
    for (const Case& c : cases) {
        const Result r = Cli(f.dir, c.args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, "velvane-cli: Cannot create file " + c.target + " (" + c.reason + ")\n");
        EXPECT_EQ(FolderBytes(f.dir.Path()), before);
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
    // A good image, outside the folder: the import fails for the folder alone.
    const std::string image = f.dir.File("tex.tga");
    ASSERT_EQ(Cli(f.dir, {"export", f.file, "0", image}).code, 0);
    Result save;
    Result imp;
    Result dump;
    {
        ReadOnlyFolder readOnly(folder);
        if (!readOnly.Active()) {
            GTEST_SKIP() << "cannot make a folder read-only for this user on this file system";
        }
        save = Cli(f.dir, {"save", f.file, target});
        imp = Cli(f.dir, {"import", target, "0", image});
        dump = Cli(f.dir, {"dump", f.file, folder + "/x.dmp"});
    }
    // The reason is the system's: permission denied, or not permitted (root, immutable folder).
    for (const auto& [result, written] :
         {std::pair{&save, target}, std::pair{&imp, target}, std::pair{&dump, folder + "/x.dmp"}}) {
        EXPECT_EQ(result->code, 1) << written;
        EXPECT_THAT(result->err,
                    testing::StartsWith("velvane-cli: Cannot create file " + written + " ("));
        EXPECT_THAT(result->err, testing::EndsWith(")\n"));
    }
    EXPECT_EQ(FolderBytes(folder), (std::map<std::string, Bytes>{{"city.bl4", f.bytes}}));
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

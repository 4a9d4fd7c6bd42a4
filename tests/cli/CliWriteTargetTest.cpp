// What stands at a command's target decides how it is written: a device or FIFO is written
// into as a stream, a symbolic link leads to the file that is saved (and stays a link), a file
// of several names keeps them all, the owner stays; and no command writes over its own input.
// Every case compares the bytes of every file before and after.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "CliFixtures.h"
#include "support/FolderFaults.h"

using namespace clifix;
namespace fs = std::filesystem;

namespace {
constexpr const char* kPosixOnly =
    "device nodes, FIFOs, symbolic links and owners are arranged with POSIX calls, which the "
    "Windows build under wine does not see as such";

mode_t TypeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// An image of texture 0 that differs from it in one pixel, so that an import has work to do.
std::string EditedImage(const Fixture& f, const std::string& name) {
    const std::string image = f.dir.File(name);
    Bytes bytes = f.ImageFile(0, "bmp");
    bytes[54] ^= 0xF8;
    WriteFile(image, bytes);
    return image;
}

// The file an import of image into a plain copy of the fixture's file gives.
Bytes ImportedBytes(const Fixture& f, const std::string& image) {
    const std::string plain = f.dir.File("plain-copy.bl4");
    WriteFile(plain, f.bytes);
    EXPECT_EQ(Cli(f.dir, {"import", plain, "0", image}).code, 0);
    Bytes bytes = ReadFile(plain);
    fs::remove(plain);
    fs::remove(plain + ".bak");
    return bytes;
}
} // namespace

TEST(CliWriteTargets, DevicesAndFifosAreWrittenIntoAsStreams) {
    if (CliIsWindowsBuild()) {
        GTEST_SKIP() << kPosixOnly;
    }
    Fixture f;
    const auto before = FolderBytes(f.dir.Path());
    // A device node of its own, the device of /dev/null, so that a fault replaces no device of
    // the machine (made where the user may; root may).
    const std::string null = f.dir.File("null");
    if (::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"export", f.file, "0", null, "--format", "tga"},
              {"dump", f.file, null},
              {"save", f.file, null}}) {
            const Result r = Cli(f.dir, args);
            EXPECT_EQ(r.code, 0) << args[0] << ": " << r.err;
            EXPECT_EQ(TypeOf(null), S_IFCHR) << args[0];
            EXPECT_FALSE(fs::exists(null + ".bak")) << args[0];
        }
    }
    // A link to the standard output, as /dev/stdout is one.
    const std::string stdoutLink = f.dir.File("stdout");
    fs::create_symlink("/proc/self/fd/1", stdoutLink);
    const Result dumped = Cli(f.dir, {"dump", f.file, stdoutLink});
    EXPECT_EQ(dumped.code, 0) << dumped.err;
    EXPECT_EQ(Bytes(dumped.out.begin(), dumped.out.end()), f.Decoded());
    EXPECT_EQ(TypeOf(stdoutLink), S_IFLNK);
    // A FIFO with a reader receives the bytes; one without is refused at once, not waited on.
    const std::string fifo = f.dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string received = f.dir.File("received");
    const ShellResult piped =
        RunShell("timeout 60 cat " + ShellQuote(fifo) + " > " + ShellQuote(received) +
                 " & timeout 60 " + CliCommand() + " dump " + ShellQuote(f.file) + " " +
                 ShellQuote(fifo) + "; status=$?; wait; exit $status");
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(ReadFile(received), f.Decoded());
    fs::remove(received);
    const Result unread = CliWithin(20, f.dir, {"dump", f.file, fifo});
    EXPECT_EQ(unread.code, 1);
    EXPECT_EQ(unread.err,
              "velvane-cli: Cannot create file " + fifo + " (a FIFO that no program reads from)\n");
    EXPECT_EQ(TypeOf(fifo), S_IFIFO);
    EXPECT_EQ(FolderBytes(f.dir.Path()), before);
}

TEST(CliWriteTargets, ALinkLeadsToTheFileSavedBackedUpAndReplacedAndStaysALink) {
    if (CliIsWindowsBuild()) {
        GTEST_SKIP() << kPosixOnly;
    }
    Fixture f;
    const std::string image = EditedImage(f, "edited.bmp");
    const Bytes imported = ImportedBytes(f, image);
    fs::create_directories(f.dir.File("game"));
    fs::create_directories(f.dir.File("mods"));
    const std::string real = f.dir.File("game/city.bl4");
    WriteFile(real, f.bytes);
    // A chain of two links, relative ones taken from the folder of each link.
    fs::create_symlink("../game/city.bl4", f.dir.File("mods/city.bl4"));
    fs::create_symlink("mods/city.bl4", f.dir.File("current.bl4"));
    const Result r = Cli(f.dir, {"import", f.dir.File("current.bl4"), "0", image});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(fs::read_symlink(f.dir.File("mods/city.bl4")), "../game/city.bl4");
    EXPECT_EQ(fs::read_symlink(f.dir.File("current.bl4")), "mods/city.bl4");
    EXPECT_EQ(TypeOf(real), S_IFREG);
    EXPECT_EQ(TypeOf(real + ".bak"), S_IFREG);
    EXPECT_FALSE(fs::exists(fs::symlink_status(f.dir.File("mods/city.bl4.bak"))));
    EXPECT_FALSE(fs::exists(fs::symlink_status(f.dir.File("current.bl4.bak"))));
    // A link to no file yet: the file is made where the link leads.
    fs::create_symlink("out/texture.tga", f.dir.File("texture.tga"));
    fs::create_directories(f.dir.File("out"));
    ASSERT_EQ(Cli(f.dir, {"export", f.file, "0", f.dir.File("texture.tga")}).code, 0);
    EXPECT_EQ(TypeOf(f.dir.File("texture.tga")), S_IFLNK);
    EXPECT_EQ(ReadFile(f.dir.File("out/texture.tga")), f.ImageFile(0, "tga"));
    auto files = FolderBytes(f.dir.Path());
    EXPECT_EQ(files["game/city.bl4"], imported);
    EXPECT_EQ(files["game/city.bl4.bak"], f.bytes);
    // A chain of links that loops is refused, naming the link.
    const std::string loop = f.dir.File("loop.tga");
    fs::create_symlink("loop.tga", loop);
    const Result looped = Cli(f.dir, {"export", f.file, "0", loop});
    EXPECT_EQ(looped.code, 1);
    EXPECT_THAT(looped.err, testing::StartsWith("velvane-cli: Cannot create file " + loop + " ("));
    EXPECT_EQ(TypeOf(loop), S_IFLNK);
    fs::remove(loop);
    EXPECT_EQ(FolderBytes(f.dir.Path()), files);
}

TEST(CliWriteTargets, AFileOfSeveralNamesKeepsThemAll) {
    if (CliIsWindowsBuild()) {
        GTEST_SKIP() << kPosixOnly;
    }
    Fixture f;
    const std::string image = EditedImage(f, "edited.bmp");
    const Bytes imported = ImportedBytes(f, image);
    const std::string other = f.dir.File("other.bl4");
    fs::create_hard_link(f.file, other);
    // The save goes into the file itself; its old bytes are copied to the backup first.
    ASSERT_EQ(Cli(f.dir, {"import", f.file, "0", image}).code, 0);
    EXPECT_EQ(fs::hard_link_count(f.file), 2u);
    EXPECT_EQ(fs::hard_link_count(f.file + ".bak"), 1u);
    EXPECT_EQ(ReadFile(other), imported);
    EXPECT_EQ(ReadFile(f.file + ".bak"), f.bytes);
    // An export over an image of two names, too.
    const std::string tga = f.dir.File("a.tga");
    WriteFile(tga, {'o', 'l', 'd'});
    fs::create_hard_link(tga, f.dir.File("b.tga"));
    ASSERT_EQ(Cli(f.dir, {"export", f.file, "1", tga}).code, 0);
    EXPECT_EQ(ReadFile(f.dir.File("b.tga")), f.ImageFile(1, "tga"));
    EXPECT_EQ(fs::hard_link_count(tga), 2u);
}

TEST(CliWriteTargets, AFileOfSeveralNamesIsUntouchedWhenTheDiskIsFull) {
    if (CliIsWindowsBuild()) {
        GTEST_SKIP() << "needs a POSIX file-size limit (RLIMIT_FSIZE)";
    }
    Fixture f;
    const std::string target = f.dir.File("linked.bl4");
    WriteFile(target, {'o', 'l', 'd'});
    fs::create_hard_link(target, f.dir.File("second.bl4"));
    const auto before = FolderBytes(f.dir.Path());
    // Room for the new file is asked for before any old byte is overwritten.
    const Result r = Cli(f.dir, {"save", f.file, target}, 64 * 1024);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "velvane-cli: " + target + ": Stream write error (File too large)\n");
    EXPECT_EQ(FolderBytes(f.dir.Path()), before);
}

TEST(CliWriteTargets, OwnerAndGroupStay) {
    if (CliIsWindowsBuild()) {
        GTEST_SKIP() << kPosixOnly;
    }
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root may give a file to another user";
    }
    Fixture f;
    const std::string image = EditedImage(f, "edited.bmp");
    const std::string saved = f.dir.File("theirs.bl4");
    const std::string exported = f.dir.File("theirs.tga");
    for (const std::string& name : {saved, exported}) {
        WriteFile(name, f.bytes);
        ASSERT_EQ(::chown(name.c_str(), 4242, 4343), 0);
        ::chmod(name.c_str(), 0640);
    }
    ASSERT_EQ(Cli(f.dir, {"import", f.file, "0", image, "--output", saved}).code, 0);
    ASSERT_EQ(Cli(f.dir, {"export", f.file, "0", exported}).code, 0);
    for (const std::string& name : {saved, exported}) {
        struct stat st {};
        ASSERT_EQ(::stat(name.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 4242u) << name;
        EXPECT_EQ(st.st_gid, 4343u) << name;
        EXPECT_EQ(st.st_mode & 07777, 0640u) << name;
    }
    EXPECT_EQ(ReadFile(exported), f.ImageFile(0, "tga"));
}

TEST(CliWriteTargets, NoCommandWritesOverItsOwnInput) {
    Fixture f;
    const std::string image = EditedImage(f, "edited.bmp");
    fs::create_directory(f.dir.File("edited"));
    const std::string folderImage = f.dir.File("edited/city.bl4.0.bmp");
    WriteFile(folderImage, ReadFile(image));
    std::vector<std::pair<std::vector<std::string>, std::pair<std::string, std::string>>> cases = {
        {{"export", f.file, "0", f.file, "--format", "tga"}, {f.file, f.file}},
        {{"dump", f.file, f.file}, {f.file, f.file}},
        {{"import", f.file, "0", image, "--output", image}, {image, image}},
        {{"import-all", f.file, f.dir.File("edited"), "--output", folderImage},
         {folderImage, folderImage}},
    };
    if (!CliIsWindowsBuild()) {
        // Other names of the same file: a symbolic link, a second hard link.
        fs::create_symlink("city.bl4", f.dir.File("link.tga"));
        fs::create_hard_link(f.file, f.dir.File("second.dmp"));
        cases.push_back(
            {{"export", f.file, "0", f.dir.File("link.tga")}, {f.dir.File("link.tga"), f.file}});
        cases.push_back(
            {{"dump", f.file, f.dir.File("second.dmp")}, {f.dir.File("second.dmp"), f.file}});
    }
    const auto before = FolderBytes(f.dir.Path());
    for (const auto& [args, names] : cases) {
        const Result r = Cli(f.dir, args);
        EXPECT_EQ(r.code, 1) << args[0] << " " << args.back();
        EXPECT_EQ(r.err, "velvane-cli: Cannot create file " + names.first +
                             ": it is the input file " + names.second +
                             ", which this command does not replace\n")
            << args[0];
        EXPECT_EQ(FolderBytes(f.dir.Path()), before) << args[0];
    }
    // Saving its own file is what save does: with the backup rule.
    ASSERT_EQ(Cli(f.dir, {"save", f.file, f.file}).code, 0);
    EXPECT_EQ(ReadFile(f.file), f.bytes);
}

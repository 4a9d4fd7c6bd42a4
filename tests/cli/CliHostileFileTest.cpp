// Files from elsewhere, as an attacker or a careless user hands them over: inputs that are not
// regular files or are far too big for what they claim, game files that do not look like their
// kind, content crafted to make the scan slow or repeat itself, and images that are damaged or
// come in forms other programs write. Each case checks the bytes of every file before and after,
// and runs under a time limit where the fault was a hang.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>

#include "CliFixtures.h"
#include "support/FolderFaults.h"
#ifndef VELVANE_CLI_TESTS_WITHOUT_PNG
#include "support/PngPixels.h"
#endif

using namespace clifix;
namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::StartsWith;

namespace {
// Seconds a case that used to hang (or take minutes) may take now.
constexpr int kTimeLimit = 30;

// content as a circuit file (.bl4) of the fixture's key and blocks, written as name.
std::string CircuitFile(const TempDir& dir, const std::string& name, const Bytes& content) {
    const std::string file = dir.File(name);
    WriteFile(file, EncodePbdf(content, kFixtureKey, kFixtureBlockLength).bytes);
    return file;
}

// The content of a file, as dump writes it.
Bytes Dumped(const TempDir& dir, const std::string& file) {
    const std::string dump = dir.File("content.dmp");
    EXPECT_EQ(Cli(dir, {"dump", file, dump}).code, 0);
    Bytes bytes = ReadFile(dump);
    fs::remove(dump);
    return bytes;
}

// An RGB565 word's channels, widened as the exporters widen them: red, green, blue.
Bytes Widened(uint16_t word) {
    return {static_cast<uint8_t>((word & 0xF800) >> 8), static_cast<uint8_t>((word & 0x07E0) >> 3),
            static_cast<uint8_t>((word & 0x001F) << 3)};
}
} // namespace

// --- inputs --------------------------------------------------------------------------------

TEST(CliHostileInputs, InputsThatAreNotRegularFilesAreRefusedAtOnce) {
    if (CliIsWindowsBuild()) {
        GTEST_SKIP() << "FIFOs and /dev are POSIX";
    }
    Fixture f;
    const std::string fifo = f.dir.File("fifo.bl4");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string images = f.dir.File("images");
    fs::create_directory(images);
    const std::string fifoImage = images + "/city.bl4.0.tga";
    ASSERT_EQ(::mkfifo(fifoImage.c_str(), 0600), 0);
    const auto before = FolderBytes(f.dir.Path());
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"info", fifo}, fifo},
        {{"import-all", f.file, images}, fifoImage},
        {{"info", "/dev/null"}, "/dev/null"},
        {{"list", "/dev/zero"}, "/dev/zero"},
        {{"import", f.file, "0", "/dev/zero", "--format", "tga"}, "/dev/zero"},
    };
    for (const auto& [args, name] : cases) {
        const Result r = CliWithin(kTimeLimit, f.dir, args);
        EXPECT_EQ(r.code, 1) << args[0] << " " << name;
        EXPECT_EQ(r.err, "velvane-cli: Cannot open file " + name + " (not a regular file)\n");
        EXPECT_EQ(FolderBytes(f.dir.Path()), before);
    }
}

TEST(CliHostileInputs, ImagesFarLargerThanAnyTextureAreRefusedBeforeTheyAreRead) {
    Fixture f;
    // 2,000 MB, next to nothing on disk: refused from its size, not read into memory first.
    const std::string huge = f.dir.File("x.bmp");
    WriteFile(huge, {'B', 'M'});
    fs::resize_file(huge, uint64_t{2000} << 20);
    const Result r = CliWithin(kTimeLimit, f.dir, {"import", f.file, "0", huge});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "velvane-cli: Image file " + huge +
                         " is too large: 2097152000 bytes, where the image of a texture takes at "
                         "most 4 MiB\n");
    fs::remove(huge);
    EXPECT_EQ(ReadFile(f.file), f.bytes);
#ifndef VELVANE_CLI_TESTS_WITHOUT_PNG
    if (!CliHasPng()) {
        return;
    }
    // A valid PNG whose image data goes on for 2 GB of zeros past its rows (2 MB on disk):
    // refused without inflating them.
    const std::string png = f.dir.File("long.png");
    WriteFile(png,
              RgbPngWithExtraImageData(Bytes(3 * 256 * 256, 0x40), 256, 256, uint64_t{2000} << 20));
    const Result damaged = CliWithin(kTimeLimit, f.dir, {"import", f.file, "0", png});
    EXPECT_EQ(damaged.code, 1);
    EXPECT_EQ(damaged.err, "velvane-cli: " + png +
                               ": Damaged PNG file: its image data goes on far past its rows\n");
    EXPECT_EQ(ReadFile(f.file), f.bytes);
    EXPECT_FALSE(fs::exists(f.file + ".bak"));
#endif
}

// --- trailing bytes ------------------------------------------------------------------------

// A .bbm of two blocks of $800 words keyed $1D82 and 2,048 bytes more: its size divides by
// the block length counted in words, so it loads in blocks; a save writes it back whole.
TEST(CliSave, BytesAfterTheLastWholeBlockSurviveASave) {
    TempDir dir;
    constexpr uint32_t kBlock = 0x800;
    Bytes file = EncodeWords(PlainWords(2, kBlock, 7, 2048), 0x1D82, kBlock);
    for (int i = 0; i < 2048; ++i) {
        file.push_back(static_cast<uint8_t>(i * 13 + 5));
    }
    const std::string name = dir.File("title.bbm");
    WriteFile(name, file);
    const Result info = Cli(dir, {"info", name});
    ASSERT_EQ(info.code, 0) << info.err;
    EXPECT_THAT(info.out, HasSubstr("BlockLength: $00000800"));
    EXPECT_EQ(info.err, "");
    const std::string copy = dir.File("copy.bbm");
    const Result saved = Cli(dir, {"save", name, copy});
    ASSERT_EQ(saved.code, 0) << saved.err;
    EXPECT_EQ(ReadFile(copy), file);
    // And saved again from the copy: still the same file.
    ASSERT_EQ(Cli(dir, {"save", copy, copy}).code, 0);
    EXPECT_EQ(ReadFile(copy), file);
}

// --- files that do not look like their kind --------------------------------------------------

TEST(CliKindWarnings, FilesThatDoNotLookLikeTheirKindSaySoAndGoOn) {
    Fixture f;
    const std::string expected =
        "velvane-cli: warning: %s does not look like a Circuit file: expected key $4B21 in "
        "blocks of $1000 words, found ";
    const auto warning = [&](const std::string& name, const std::string& found) {
        std::string text = expected;
        text.replace(text.find("%s"), 2, name);
        return text + found + "\n";
    };
    std::mt19937 random(5);
    Bytes noise(40000);
    for (uint8_t& byte : noise) {
        byte = static_cast<uint8_t>(random());
    }
    WriteFile(f.dir.File("noise.bl4"), noise);
    WriteFile(f.dir.File("empty.bl4"), {});
    WriteFile(f.dir.File("half.bl4"), Bytes(f.bytes.begin(), f.bytes.begin() + 65536));
    Bytes flipped = f.bytes;
    flipped[4 * kFixtureBlockLength - 4] ^= 0x10; // the first block's checksum word
    WriteFile(f.dir.File("flipped.bl4"), flipped);

    const Result empty = Cli(f.dir, {"info", f.dir.File("empty.bl4")});
    EXPECT_EQ(empty.code, 0);
    EXPECT_EQ(empty.err, warning("empty.bl4", "no data (the file is shorter than one word)"));
    const Result noisy = Cli(f.dir, {"list", f.dir.File("noise.bl4")});
    EXPECT_EQ(noisy.code, 0);
    const std::string noiseWarning = warning("noise.bl4", "key $");
    EXPECT_THAT(noisy.err, StartsWith(noiseWarning.substr(0, noiseWarning.size() - 1)));
    EXPECT_THAT(noisy.err, HasSubstr(" without blocks; the checksum of its first block does not "
                                     "match, the likely cause\n"));
    // Cut in half: the first block is whole under the kind's key, the size word is not.
    const Result half = Cli(f.dir, {"info", f.dir.File("half.bl4")});
    EXPECT_EQ(half.code, 0);
    EXPECT_THAT(half.err, HasSubstr("without blocks; its first block is whole under key $4B21, "
                                    "so its size is not the size its first word records (cut "
                                    "short or lengthened)\n"));
    // One bit of the first checksum: the key is right, the blocks are not found.
    const Result bit =
        Cli(f.dir, {"export", f.dir.File("flipped.bl4"), "0", f.dir.File("flipped.tga")});
    EXPECT_EQ(bit.code, 0);
    EXPECT_EQ(bit.err, warning("flipped.bl4", "key $4B21 without blocks; the checksum of its "
                                              "first block does not match, the likely cause"));
    // info, which keeps no content, decodes the first block alone and says the same.
    const Result checked = Cli(f.dir, {"info", f.dir.File("flipped.bl4")});
    EXPECT_EQ(checked.code, 0);
    EXPECT_EQ(checked.err, bit.err);
    EXPECT_EQ(Cli(f.dir, {"info", f.dir.File("noise.bl4")}).err, noisy.err);
    // With --json, as a field too.
    const Result json = Cli(f.dir, {"list", "--json", f.dir.File("flipped.bl4")});
    ASSERT_EQ(json.code, 0);
    EXPECT_EQ(json.err, bit.err);
    const std::string prefix = "velvane-cli: warning: ";
    EXPECT_EQ(nlohmann::json::parse(json.out)["warning"],
              bit.err.substr(prefix.size(), bit.err.size() - prefix.size() - 1));
    // A file of its kind: no word.
    const Result good = Cli(f.dir, {"list", "--json", f.file});
    EXPECT_EQ(good.err, "");
    EXPECT_FALSE(nlohmann::json::parse(good.out).contains("warning"));
}

// --- crafted content for the scan ------------------------------------------------------------

// A directory with no zero byte after it, then 16,000 markers: listed once, exported once.
TEST(CliScan, ADirectoryFollowedByMarkersIsListedOnce) {
    TempDir dir;
    const std::string file = CircuitFile(dir, "repeat.bl4", RepeatedDirectory(16000));
    const Result list = Cli(dir, {"list", file});
    ASSERT_EQ(list.code, 0) << list.err;
    EXPECT_THAT(list.out, StartsWith("repeat.bl4.0  256x256 RGB565\n    road.tgaxxxxx  "));
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 2);
    const Result all = Cli(dir, {"export-all", file, dir.File("out")});
    ASSERT_EQ(all.code, 0) << all.err;
    EXPECT_EQ(all.out, dir.File("out") + "/repeat.bl4.0.tga\n");
}

// 16 MB of directories whose rectangle-count walks share one chain to the end: the scan used to
// walk the chain once a directory (38 s); it walks it once.
TEST(CliScan, WalksSharingAChainScanInOnePass) {
    TempDir dir;
    const std::string file =
        CircuitFile(dir, "chain.bl4", SharedChainDirectories((size_t{16} << 20) / kChainUnitBytes));
    const Result list = CliWithin(kTimeLimit, dir, {"list", "--json", file});
    ASSERT_EQ(list.code, 0) << list.err;
    EXPECT_TRUE(nlohmann::json::parse(list.out)["textures"].empty());
}

// A second directory found inside the first texture's pixels: its texture's bytes lie over the
// first one's. Both are marked; an import that changes one is refused, naming both.
TEST(CliScan, TexturesThatShareBytesAreMarkedAndNotImportedThrough) {
    TempDir dir;
    Content content;
    content.Word(0).Fill(40);
    content.Directory({Named("outer.tga")});
    const size_t outerPixels = static_cast<size_t>(content.Size());
    Pattern(content, 1000);
    content.Directory({Named("inner.tga")}); // 128 x 128: the file's second hit
    Pattern(content, 2 * 2 * 65536);
    const std::string file = CircuitFile(dir, "city.bl4", content.Bytes());
    const Result list = Cli(dir, {"list", file});
    ASSERT_EQ(list.code, 0) << list.err;
    EXPECT_THAT(list.out,
                HasSubstr("city.bl4.0  256x256 RGB565  (its bytes overlap city.bl4.1)\n"));
    EXPECT_THAT(list.out,
                HasSubstr("city.bl4.1  128x128 RGB565  (its bytes overlap city.bl4.0)\n"));
    const Result json = Cli(dir, {"list", "--json", file});
    EXPECT_EQ(nlohmann::json::parse(json.out)["textures"][1]["overlaps"], 0);
    EXPECT_EQ(nlohmann::json::parse(json.out)["textures"][0]["pixData"], outerPixels);
    EXPECT_EQ(json.out, nlohmann::ordered_json::parse(json.out).dump(2) + "\n");
    // The index gives each texture in the same shape, the overlap included.
    const Result index = Cli(dir, {"index", "--json", PathText(dir.Path())});
    ASSERT_EQ(index.code, 0) << index.err;
    EXPECT_EQ(nlohmann::ordered_json::parse(index.out)["files"][0]["textures"],
              nlohmann::ordered_json::parse(json.out)["textures"]);

    const std::string images = dir.File("images");
    ASSERT_EQ(Cli(dir, {"export-all", file, images}).code, 0);
    // Unchanged images write nothing through anything.
    EXPECT_EQ(Cli(dir, {"import-all", file, images}).code, 0);
    for (const char* name : {"/city.bl4.0.tga", "/city.bl4.1.tga"}) {
        Bytes tga = ReadFile(images + name);
        tga[18] ^= 0xF8;
        WriteFile(images + name, tga);
    }
    const auto before = FolderBytes(dir.Path());
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"import-all", file, images},
          {"import", file, "1", images + "/city.bl4.1.tga"}}) {
        const Result r = Cli(dir, args);
        EXPECT_EQ(r.code, 1) << args[0];
        const std::string index = args[0] == "import" ? "1" : "0";
        const std::string other = args[0] == "import" ? "0" : "1";
        EXPECT_EQ(r.err, "velvane-cli: " + file + ", texture " + index +
                             ": Cannot import into texture " + index +
                             ": it shares bytes with texture " + other +
                             ", which the import would change too\n");
        EXPECT_EQ(FolderBytes(dir.Path()), before) << args[0];
    }
}

// --- messages ------------------------------------------------------------------------------

TEST(CliMessages, DamagedAndCutShortFilesSayWhatIsWrong) {
    Fixture f;
    // A texture whose pixels run past the end of the content.
    Content shortContent;
    shortContent.Word(0).Fill(40);
    shortContent.Directory({Named("good.tga"), Named("lost.tga")});
    Pattern(shortContent, 2 * 65536 + 1000);
    const std::string shortFile = CircuitFile(f.dir, "short.bl4", shortContent.Bytes());
    const Result past = Cli(f.dir, {"export", shortFile, "1", f.dir.File("lost.tga")});
    EXPECT_EQ(past.code, 1);
    EXPECT_THAT(past.err, StartsWith("velvane-cli: " + shortFile +
                                     ", texture 1: Texture cut short: its pixels at $"));
    EXPECT_THAT(past.err, HasSubstr(" (131072 bytes) run past the end of the content ($"));
    // A cut image.
    const std::string cut = f.dir.File("cut.tga");
    const Bytes tga = f.ImageFile(0, "tga");
    WriteFile(cut, Bytes(tga.begin(), tga.begin() + 5000));
    const Result shortImage = Cli(f.dir, {"import", f.file, "0", cut});
    EXPECT_EQ(shortImage.code, 1);
    EXPECT_EQ(shortImage.err,
              "velvane-cli: " + cut + ": Image file cut short: it ends before its pixels do\n");
    if (CliHasPng()) {
        const std::string png = f.dir.File("whole.png");
        ASSERT_EQ(Cli(f.dir, {"export", f.file, "0", png}).code, 0);
        const Bytes whole = ReadFile(png);
        // The first 1,000 bytes of a valid RGB PNG; one byte of its image data changed.
        WriteFile(png, Bytes(whole.begin(), whole.begin() + 1000));
        const Result first = Cli(f.dir, {"import", f.file, "0", png});
        EXPECT_EQ(first.err, "velvane-cli: " + png + ": Damaged PNG file: the file is cut short\n");
        // A byte of its image data changed: libpng's own reason.
        Bytes changed = whole;
        changed[200] ^= 0x01;
        WriteFile(png, changed);
        const Result inside = Cli(f.dir, {"import", f.file, "0", png});
        EXPECT_THAT(inside.err, StartsWith("velvane-cli: " + png + ": Damaged PNG file: "));
        EXPECT_GT(inside.err.size(), ("velvane-cli: " + png + ": Damaged PNG file: \n").size());
    }
    EXPECT_EQ(ReadFile(f.file), f.bytes);
    EXPECT_FALSE(fs::exists(f.file + ".bak"));
}

TEST(CliMessages, ImportAllWithNothingToImportSaysSoAndWritesNothing) {
    Fixture f;
    const std::string folder = f.dir.File("elsewhere");
    fs::create_directory(folder);
    WriteFile(folder + "/city.bl4.tga", {1}); // not named for a texture
    const auto before = FolderBytes(f.dir.Path());
    const Result r = Cli(f.dir, {"import-all", f.file, folder});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "velvane-cli: nothing to import: no image in " + folder +
                         " is named for a texture of city.bl4 (looked for city.bl4.INDEX.tga, "
                         ".bmp or .png, INDEX from 0 to 2)\n");
    const Result bmp = Cli(f.dir, {"import-all", f.file, folder, "--format", "bmp"});
    EXPECT_THAT(bmp.err, HasSubstr("(looked for city.bl4.INDEX.bmp, INDEX from 0 to 2)\n"));
    EXPECT_EQ(FolderBytes(f.dir.Path()), before);
}

TEST(CliMessages, ControlBytesInNamesAreShownEscaped) {
    if (CliIsWindowsBuild()) {
        GTEST_SKIP() << "Windows allows no control bytes in file names";
    }
    TempDir dir;
    Content content;
    content.Word(0).Fill(40);
    content.Directory({{Rect{"a\x1b[2J.tga"}, Rect{"b\n.tga"}}});
    Pattern(content, 2 * 65536);
    const std::string name = "new\nline.bl4";
    const std::string file = CircuitFile(dir, name, content.Bytes());
    const Result list = Cli(dir, {"list", file});
    ASSERT_EQ(list.code, 0) << list.err;
    EXPECT_EQ(list.out, "new\\x0Aline.bl4.0  256x256 RGB565\n"
                        "    a\\x1B[2J.tga  0,0 - 255,255\n"
                        "    b\\x0A.tga  0,0 - 255,255\n");
    const Result all = Cli(dir, {"export-all", file, dir.File("out")});
    ASSERT_EQ(all.code, 0) << all.err;
    EXPECT_EQ(all.out, dir.File("out") + "/new\\x0Aline.bl4.0.tga\n");
    EXPECT_TRUE(fs::exists(dir.File("out/new\nline.bl4.0.tga")));
}

TEST(CliMessages, AFileNameStartingWithADashGoesAfterTwoDashes) {
    Fixture f;
    const std::string dashed = "-x.bl4";
    WriteFile(f.dir.File(dashed), f.bytes);
    const ShellResult taken = RunShell("cd " + ShellQuote(f.dir.File("")) + " && " + CliCommand() +
                                       " info " + ShellQuote(dashed) + " 2>&1");
    EXPECT_EQ(taken.status, 2);
    EXPECT_THAT(taken.output, HasSubstr("goes after --: velvane-cli info -- -x.bl3\n"));
    const ShellResult r = RunShell("cd " + ShellQuote(f.dir.File("")) + " && " + CliCommand() +
                                   " info -- " + ShellQuote(dashed));
    EXPECT_EQ(r.status, 0);
    EXPECT_THAT(r.output, HasSubstr("  Ext: '.bl4'\n"));
}

// --- images other programs write -------------------------------------------------------------

// An 8-bit BMP whose colour count is 0 ("all 256", as most programs write it) is read.
TEST(CliOtherProgramsImages, AColourCountOfZeroMeansAll256) {
    Fixture f(true);
    Bytes bmp = f.ImageFile(0, "bmp");
    Put32(bmp, 46, 0); // biClrUsed
    Put32(bmp, 50, 0); // biClrImportant
    const std::string image = f.dir.File("zero.bmp");
    WriteFile(image, bmp);
    const Result r = Cli(f.dir, {"import", f.file, "0", image});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Dumped(f.dir, f.file), f.Decoded());
}

// A page of few colours saved as an indexed image (PNG, TGA or BMP) comes back onto a
// direct-colour page in its colours.
TEST(CliOtherProgramsImages, IndexedImagesComeOntoADirectColourPage) {
    Fixture f;
    // Four colours that RGB565 holds exactly, in bands.
    const uint16_t words[4] = {0xF800, 0x07E0, 0x001F, 0x8410};
    Bytes palette(768, 0);
    for (int i = 0; i < 4; ++i) {
        const Bytes rgb = Widened(words[i]);
        std::copy(rgb.begin(), rgb.end(), palette.begin() + 3 * i);
    }
    Bytes indices(256 * 256);
    Bytes expected;
    for (size_t i = 0; i < indices.size(); ++i) {
        indices[i] = static_cast<uint8_t>((i / 37) % 4);
        expected.push_back(static_cast<uint8_t>(words[indices[i]]));
        expected.push_back(static_cast<uint8_t>(words[indices[i]] >> 8));
    }
    std::vector<std::pair<std::string, Bytes>> images = {
        {"indexed.tga", ColourMappedTga(indices, palette, 256, 256)},
        {"indexed.bmp", ColourMappedBmp(indices, palette, 256, 256)},
    };
#ifndef VELVANE_CLI_TESTS_WITHOUT_PNG
    if (CliHasPng()) {
        images.emplace_back("indexed.png", IndexedPng(indices, palette, 4, 256, 256));
    }
#endif
    for (const auto& [name, bytes] : images) {
        const std::string image = f.dir.File(name);
        WriteFile(image, bytes);
        const std::string copy = f.dir.File("copy.bl4");
        const Result r = Cli(f.dir, {"import", f.file, "0", image, "--output", copy});
        ASSERT_EQ(r.code, 0) << name << ": " << r.err;
        const Bytes content = Dumped(f.dir, copy);
        const size_t at = f.textures[0].pixData;
        EXPECT_EQ(Bytes(content.begin() + static_cast<long>(at),
                        content.begin() + static_cast<long>(at + expected.size())),
                  expected)
            << name;
        fs::remove(copy);
    }
    EXPECT_EQ(ReadFile(f.file), f.bytes);
}

// --- memory ----------------------------------------------------------------------------------

// Under a cap on its memory of eight times the content: list --json of 16 MB of crafted content
// (a directory followed by four million markers, which used to give four million textures and
// take 9 GB) goes through; a file of four million real textures, which needs more, fails with a
// message and exit status 1, never an abort.
TEST(CliMemory, ListingStaysWithinASmallMultipleOfTheContentOrSaysItRanOut) {
    if (CliIsWindowsBuild()) {
        GTEST_SKIP() << "the memory cap is set with POSIX means";
    }
    // AddressSanitizer's operator new reports and aborts when memory runs out, whatever its
    // options say, and ulimit would stop the sanitizers themselves.
    if (VELVANE_CLI_SANITIZED && std::getenv("VELVANE_CLI") == nullptr) {
        GTEST_SKIP() << "the CLI of this build runs under AddressSanitizer, which aborts when "
                        "memory runs out: run with VELVANE_CLI naming a build without sanitizers";
    }
    TempDir dir;
    constexpr size_t kContent = size_t{16} << 20;
    const auto capped = [&](const std::string& file) {
        return RunShell("ulimit -v " + std::to_string(8 * kContent / 1024) + "; " + CliCommand() +
                        " list --json " + ShellQuote(file) + " 2>" +
                        ShellQuote(dir.File("err.txt")));
    };
    const std::string repeated =
        CircuitFile(dir, "repeated.bl4", RepeatedDirectory((kContent - 200000) / 4));
    const ShellResult listed = capped(repeated);
    EXPECT_EQ(listed.status, 0) << ReadFile(dir.File("err.txt")).size();
    if (listed.status == 0) {
        EXPECT_EQ(nlohmann::json::parse(listed.output)["textures"].size(), 1u);
    }

    Content content;
    content.Word(0).Fill(40).Header(static_cast<int32_t>(kContent / 4)).List(Named("a.tga"));
    for (size_t i = 1; i < kContent / 4; ++i) {
        content.Word(0);
    }
    const ShellResult r = capped(CircuitFile(dir, "many.bl4", content.Tail().Bytes()));
    const Bytes err = ReadFile(dir.File("err.txt"));
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(std::string(err.begin(), err.end()),
                testing::MatchesRegex("velvane-cli: .*[Oo]ut of memory.*\n"));
}

// velvane-cli import-all: the images export-all wrote, edited or not, back into the file with
// one save; every image checked before anything is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "CliFixtures.h"
#include "pbdf/PodFileInfo.h"

using namespace clifix;
namespace fs = std::filesystem;

namespace {
// One directory of two textures, sharing one palette in the paletted kinds: small, so that every
// kind can be tried in every format.
std::vector<uint8_t> OneDirectory(bool paletted) {
    Content c;
    c.Word(0).Fill(40);
    c.Directory({Named("ROAD.TGA"), Named("WALL.bmp")});
    Pattern(c, paletted ? 768 + 2 * 65536 : 2 * 2 * 65536);
    return c.Bytes();
}
} // namespace

// One case a row of the file kind table, so that the kinds run side by side, each within the
// time limit of one test.
class CliImportAllKinds : public testing::TestWithParam<TPodFileInfo> {};

INSTANTIATE_TEST_SUITE_P(EveryKind, CliImportAllKinds, testing::ValuesIn(PodFileInfos),
                         [](const testing::TestParamInfo<TPodFileInfo>& info) {
                             return "Row" + std::to_string(info.index);
                         });

TEST_P(CliImportAllKinds, ExportedImagesGiveBackTheSameFileForEveryKindAndFormat) {
    const TPodFileInfo& row = GetParam();
    const bool paletted = row.Ver == 3 || row.Ver == 6 || row.Ver == 8;
    // Row 0 stands for a file of no known kind, here one without a key and blocks.
    const std::string ext = row.Typ == 0 ? ".dat" : row.Ext;
    const Bytes bytes = EncodePbdf(OneDirectory(paletted), row.Key, row.Len).bytes;
    for (const std::string& format : CliImageFormats()) {
        SCOPED_TRACE(ext + " " + format);
        TempDir dir;
        const std::string file = dir.File("race" + ext);
        WriteFile(file, bytes);
        const std::string folder = dir.File("images");
        const Result exp = Cli(dir, {"export-all", file, folder, "--format", format});
        ASSERT_EQ(exp.code, 0) << exp.err;
        const Result imp = Cli(dir, {"import-all", file, folder});
        if (row.Len == 0) {
            // A file without checksum blocks is not written back, as import refuses it.
            EXPECT_EQ(imp.code, 1);
            EXPECT_EQ(imp.err, "velvane-cli: cannot save " + file +
                                   ": it has no checksum blocks, so it cannot be written back "
                                   "encoded (use dump for the decoded content)\n");
            EXPECT_FALSE(fs::exists(file + ".bak"));
        } else {
            EXPECT_EQ(imp.code, 0) << imp.err;
            EXPECT_EQ(imp.out, "0 imported, 2 unchanged, 0 without an image; saved " + file + "\n");
            EXPECT_EQ(ReadFile(file + ".bak"), bytes);
        }
        EXPECT_EQ(ReadFile(file), bytes);
    }
}

TEST(CliImportAll, ImportsEditedImagesOfAnyFormatAndCountsTheRest) {
    Fixture f;
    const std::string folder = f.dir.File("images");
    ASSERT_EQ(Cli(f.dir, {"export-all", f.file, folder, "--format", "bmp"}).code, 0);
    // Texture 0 edited (a colour that RGB565 holds exactly), texture 1 as an unedited PNG (TGA
    // where the build has no PNG), texture 2 without an image.
    std::vector<uint8_t> edited = ReadFile(folder + "/city.bl4.0.bmp");
    edited[54] = 0x08; // blue, green, red of the bottom row's first pixel
    edited[55] = 0x04;
    edited[56] = 0xF8;
    WriteFile(folder + "/city.bl4.0.bmp", edited);
    fs::remove(folder + "/city.bl4.1.bmp");
    const std::string other = CliHasPng() ? "png" : "tga";
    ASSERT_EQ(Cli(f.dir, {"export", f.file, "1", folder + "/city.bl4.1." + other}).code, 0);
    fs::remove(folder + "/city.bl4.2.bmp");

    const std::string copy = f.dir.File("copy.bl4");
    const Result r = Cli(f.dir, {"import-all", f.file, folder, "--output", copy});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "1 imported, 1 unchanged, 1 without an image; saved " + copy + "\n");
    EXPECT_EQ(ReadFile(f.file), f.bytes);
    EXPECT_FALSE(fs::exists(f.file + ".bak"));
    // The copy differs from the file in that one pixel alone.
    const std::string again = f.dir.File("again.bmp");
    ASSERT_EQ(Cli(f.dir, {"export", copy, "0", again}).code, 0);
    EXPECT_EQ(ReadFile(again), edited);
    const std::string dump = f.dir.File("copy.dmp");
    ASSERT_EQ(Cli(f.dir, {"dump", copy, dump}).code, 0);
    const std::vector<uint8_t> content = ReadFile(dump);
    ASSERT_EQ(content.size(), f.Decoded().size());
    size_t differing = 0;
    for (size_t i = 0; i < content.size(); ++i) {
        differing += content[i] != f.Decoded()[i] ? 1 : 0;
    }
    EXPECT_GE(differing, 1u);
    EXPECT_LE(differing, 2u);
}

TEST(CliImportAll, ARefusalNamesTheImageAndWritesNothing) {
    Fixture f;
    const std::string folder = f.dir.File("images");
    ASSERT_EQ(Cli(f.dir, {"export-all", f.file, folder}).code, 0);
    // Texture 0's image is edited, so a refusal of a later image must keep it from the file too.
    const std::string first = folder + "/city.bl4.0.tga";
    std::vector<uint8_t> tga = ReadFile(first);
    tga[18] ^= 0xF8;
    WriteFile(first, tga);
    const std::string second = folder + "/city.bl4.1.tga";
    const std::string third = folder + "/city.bl4.2.tga";
    const std::vector<uint8_t> secondBytes = ReadFile(second);
    const std::vector<uint8_t> thirdBytes = ReadFile(third);
    const auto restore = [&] {
        fs::remove_all(second);
        fs::remove(second.substr(0, second.size() - 3) + "png");
        WriteFile(second, secondBytes);
        WriteFile(third, thirdBytes);
    };
    struct Case {
        std::function<void()> spoil;
        std::string dir;
        std::string err;
    };
    const std::string png = folder + "/city.bl4.1.png";
    const Case cases[] = {
        {[&] { WriteFile(third, secondBytes); }, folder,
         third + ": Unsupported image size (required: 128x128)"},
        {[&] {
             WriteFile(second, std::vector<uint8_t>(secondBytes.begin(), secondBytes.begin() + 99));
         },
         folder, second + ": Stream read error"},
        {[&] { WriteFile(png, {1}); }, folder,
         "2 images for texture 1: " + second + " and " + png +
             " (keep one, or choose one with --format)"},
        {[&] {
             fs::remove(second);
             fs::create_directory(second);
         },
         folder, "Cannot open file " + second + " (Is a directory)"},
        {[] {}, f.dir.File("missing"),
         "Cannot open folder " + f.dir.File("missing") + " (No such file or directory)"},
    };
    for (const Case& c : cases) {
        c.spoil();
        const Result r = Cli(f.dir, {"import-all", f.file, c.dir});
        restore();
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, "velvane-cli: " + c.err + "\n");
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_EQ(ReadFile(f.file), f.bytes);
        EXPECT_FALSE(fs::exists(f.file + ".bak"));
    }
    // --format picks one of two candidates.
    WriteFile(png, {1});
    const Result r = Cli(f.dir, {"import-all", f.file, folder, "--format", "tga"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "1 imported, 2 unchanged, 0 without an image; saved " + f.file + "\n");
}

TEST(CliImportAll, ANewPaletteReachesEveryTextureThatSharesIt) {
    Fixture f(true); // textures 0 and 1 share one palette, texture 2 has its own
    const std::string folder = f.dir.File("images");
    ASSERT_EQ(Cli(f.dir, {"export-all", f.file, folder, "--format", "bmp"}).code, 0);
    const std::string image0 = folder + "/pal.bl3.0.bmp";
    const std::string image1 = folder + "/pal.bl3.1.bmp";
    constexpr size_t kEntry5 = 54 + 4 * 5; // colour table entry 5: blue, green, red, 0
    constexpr size_t kPixels = 1078;
    // Image 0 brings a new colour; image 1 a new pixel under the palette as it was. The later
    // image's old palette must not undo the earlier one's new colour.
    std::vector<uint8_t> bytes0 = ReadFile(image0);
    bytes0[kEntry5] ^= 0xFF;
    WriteFile(image0, bytes0);
    std::vector<uint8_t> bytes1 = ReadFile(image1);
    bytes1[kPixels] ^= 1;
    WriteFile(image1, bytes1);
    const Result r = Cli(f.dir, {"import-all", f.file, folder});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "2 imported, 1 unchanged, 0 without an image; saved " + f.file + "\n");
    const std::string again = f.dir.File("again.bmp");
    ASSERT_EQ(Cli(f.dir, {"export", f.file, "1", again}).code, 0);
    std::vector<uint8_t> expected = bytes1;
    expected[kEntry5] = bytes0[kEntry5];
    EXPECT_EQ(ReadFile(again), expected);

    // Two images that bring different new palettes for the shared one are refused.
    const std::vector<uint8_t> saved = ReadFile(f.file);
    bytes0[kEntry5 + 1] ^= 0x0F;
    WriteFile(image0, bytes0);
    expected[kEntry5 + 1] ^= 0xF0;
    WriteFile(image1, expected);
    const Result conflict = Cli(f.dir, {"import-all", f.file, folder});
    EXPECT_EQ(conflict.code, 1);
    EXPECT_EQ(conflict.err,
              "velvane-cli: Different new palettes for textures that share one palette: " + image0 +
                  " and " + image1 + "\n");
    EXPECT_EQ(ReadFile(f.file), saved);
}

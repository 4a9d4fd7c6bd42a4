// velvane-cli on rectangles: one region exported or imported alone (--rect), every region of a
// file exported with a manifest and brought back (--rects), names from the file made safe, and
// manifests that were tampered with refused before anything is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

#include "CliFixtures.h"
#include "pbdf/PodFileInfo.h"

using namespace clifix;
namespace fs = std::filesystem;

namespace {
// One directory of two textures (sharing one palette in the paletted kinds). The first holds
// lanes side by side, a centre across both, a corner whose edges run past 255, and two
// rectangles that cover no pixels: one off the page, one with crossed edges.
Bytes RegionContent(bool paletted) {
    Content c;
    c.Word(0).Fill(40);
    c.Directory({{Rect{"lane_a.tga", 0, 0, 127, 255}, Rect{"lane_b.tga", 128, 0, 255, 255},
                  Rect{"centre.tga", 96, 96, 159, 159}, Rect{"corner.TGA", 192, 192, 1023, 1023},
                  Rect{"off.tga", 300, 0, 400, 10}, Rect{"crossed.tga", 50, 50, 40, 40}},
                 Named("WALL.bmp")});
    Pattern(c, paletted ? 768 + 2 * 65536 : 2 * 2 * 65536);
    return c.Bytes();
}

// The region file in a folder as a PBDF file of the region content, key 0x4B21.
struct RegionFixture {
    TempDir dir;
    std::string file;
    Bytes bytes;
    std::string folder;

    explicit RegionFixture(bool paletted = false) {
        file = dir.File(paletted ? "race.bl3" : "race.bl4");
        bytes = EncodePbdf(RegionContent(paletted), kFixtureKey, kFixtureBlockLength).bytes;
        WriteFile(file, bytes);
        folder = dir.File("regions");
    }
    std::string Image(const std::string& name) const { return folder + "/" + name; }
    std::string Manifest() const {
        return Image(fs::path(file).filename().string() + ".regions.json");
    }
};

// Pixel x, y of a 24-bit TGA as export writes it (rows from the bottom): blue, green, red.
uint8_t* TgaPixel(Bytes& tga, int width, int height, int x, int y) {
    return &tga[18 + 3 * static_cast<size_t>((height - 1 - y) * width + x)];
}

void Paint(Bytes& tga, int width, int height, int x, int y, uint8_t grey) {
    std::fill_n(TgaPixel(tga, width, height, x, y), 3, grey);
}

const std::string kWarnings = " covers no pixels of its texture and is not exported\n";
} // namespace

// One format a test, so that each stays well inside the time a test may take.
// One case a format and a row of the file kind table, so that they run side by side, each
// within the time limit of one test.
class CliRegionsRoundTrip : public testing::TestWithParam<std::tuple<std::string, TPodFileInfo>> {};

TEST_P(CliRegionsRoundTrip, ExportedRegionsGiveBackTheSameFileForEveryKind) {
    const auto& [format, row] = GetParam();
    if (format == "png" && !CliHasPng()) {
        GTEST_SKIP() << "this build has no PNG";
    }
    {
        const bool paletted = row.Ver == 3 || row.Ver == 6 || row.Ver == 8;
        // Row 0 stands for a file of no known kind, here one without a key and blocks.
        const std::string ext = row.Typ == 0 ? ".dat" : row.Ext;
        const Bytes bytes = EncodePbdf(RegionContent(paletted), row.Key, row.Len).bytes;
        SCOPED_TRACE(ext);
        TempDir dir;
        const std::string file = dir.File("race" + ext);
        WriteFile(file, bytes);
        const std::string folder = dir.File("regions");
        const Result exp = Cli(dir, {"export-all", file, folder, "--rects", "--format", format});
        ASSERT_EQ(exp.code, 0) << exp.err;
        std::string listed;
        for (const char* name : {"lane_a", "lane_b", "centre", "corner", "WALL"}) {
            listed += folder + "/" + name + "." + format + "\n";
        }
        EXPECT_EQ(exp.out, listed + folder + "/race" + ext + ".regions.json\n");
        const std::string rect = file + ", texture 0, rectangle ";
        EXPECT_EQ(exp.err, "velvane-cli: warning: " + rect + "4 \"off.tga\"" + kWarnings +
                               "velvane-cli: warning: " + rect + "5 \"crossed.tga\"" + kWarnings);
        const Result imp = Cli(dir, {"import-all", file, folder, "--rects"});
        if (row.Len == 0) {
            EXPECT_EQ(imp.code, 1);
            EXPECT_NE(imp.err.find("it has no checksum blocks"), std::string::npos) << imp.err;
            EXPECT_FALSE(fs::exists(file + ".bak"));
        } else {
            // Images that change nothing write nothing: no save, no backup.
            EXPECT_EQ(imp.code, 0) << imp.err;
            EXPECT_EQ(imp.out, "0 imported, 5 unchanged, 0 without an image; nothing to save, " +
                                   file + " not written\n");
            EXPECT_FALSE(fs::exists(file + ".bak"));
        }
        EXPECT_EQ(ReadFile(file), bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, CliRegionsRoundTrip,
                         testing::Combine(testing::Values("tga", "bmp", "png"),
                                          testing::ValuesIn(PodFileInfos)),
                         [](const testing::TestParamInfo<CliRegionsRoundTrip::ParamType>& info) {
                             return std::get<0>(info.param) + "Row" +
                                    std::to_string(info.index % std::size(PodFileInfos));
                         });

TEST(CliRegions, AnEditedRegionChangesItsPixelsAlone) {
    RegionFixture f;
    const std::string before = f.dir.File("before.tga");
    ASSERT_EQ(Cli(f.dir, {"export", f.file, "0", before}).code, 0);
    ASSERT_EQ(Cli(f.dir, {"export-all", f.file, f.folder, "--rects"}).code, 0);
    // The centre (page pixels 96-159 both ways) gets a black and a white pixel, one of them
    // where it lies over lane_a, whose image keeps the pixel as it was; lane_b's image is gone.
    const std::string centre = f.Image("centre.tga");
    Bytes edited = ReadFile(centre);
    ASSERT_EQ(edited.size(), 18u + 3 * 64 * 64);
    Paint(edited, 64, 64, 4, 4, 0);     // page pixel 100,100
    Paint(edited, 64, 64, 63, 0, 0xFF); // page pixel 159,96
    WriteFile(centre, edited);
    fs::remove(f.Image("lane_b.tga"));
    const Result r = Cli(f.dir, {"import-all", f.file, f.folder, "--rects"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "1 imported, 3 unchanged, 1 without an image; saved " + f.file + "\n");

    // The page differs from the page before in those two pixels alone (white narrows to
    // RGB565's 248, 252, 248).
    const std::string after = f.dir.File("after.tga");
    ASSERT_EQ(Cli(f.dir, {"export", f.file, "0", after}).code, 0);
    Bytes expected = ReadFile(before);
    Paint(expected, 256, 256, 100, 100, 0);
    const uint8_t white[3] = {248, 252, 248};
    std::copy_n(white, 3, TgaPixel(expected, 256, 256, 159, 96));
    EXPECT_EQ(ReadFile(after), expected);

    // The same edit through import --rect, chosen by name, gives the same file; export --rect
    // by index gives the region of the new page.
    const std::string original = f.dir.File("original.bl4");
    WriteFile(original, f.bytes);
    const std::string copy = f.dir.File("copy.bl4");
    const Result one =
        Cli(f.dir, {"import", original, "0", centre, "--rect", "CENTRE.tga", "--output", copy});
    ASSERT_EQ(one.code, 0) << one.err;
    EXPECT_EQ(ReadFile(copy), ReadFile(f.file));
    const std::string region = f.dir.File("region.tga");
    ASSERT_EQ(Cli(f.dir, {"export", f.file, "0", region, "--rect", "2"}).code, 0);
    Bytes narrowed = edited;
    std::copy_n(white, 3, TgaPixel(narrowed, 64, 64, 63, 0));
    EXPECT_EQ(ReadFile(region), narrowed);

    // The centre turns page pixel 100,100 white and lane_a turns it grey: two images that
    // change one pixel differently are refused, naming both, and nothing is written.
    const Bytes saved = ReadFile(f.file);
    ASSERT_EQ(Cli(f.dir, {"export-all", f.file, f.folder, "--rects"}).code, 0);
    Bytes centreNow = ReadFile(centre);
    Paint(centreNow, 64, 64, 4, 4, 0xFF);
    WriteFile(centre, centreNow);
    Bytes lane = ReadFile(f.Image("lane_a.tga"));
    Paint(lane, 128, 256, 100, 100, 0x80);
    WriteFile(f.Image("lane_a.tga"), lane);
    const Result conflict = Cli(f.dir, {"import-all", f.file, f.folder, "--rects"});
    EXPECT_EQ(conflict.code, 1);
    EXPECT_EQ(conflict.err, "velvane-cli: Two images change pixel 100,100 of texture 0 "
                            "differently: " +
                                f.Image("lane_a.tga") + " and " + centre + "\n");
    EXPECT_TRUE(conflict.out.empty());
    EXPECT_EQ(ReadFile(f.file), saved);
}

TEST(CliRegions, ChoosingARectangleAndItsErrors) {
    RegionFixture f;
    const std::string image = f.dir.File("x.tga");
    const std::string rects =
        "the texture has 6 rectangles: 0 \"lane_a.tga\", 1 \"lane_b.tga\", "
        "2 \"centre.tga\", 3 \"corner.TGA\", 4 \"off.tga\", 5 \"crossed.tga\"";
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;
    };
    const Case cases[] = {
        {{"export", f.file, "0", image, "--rect", "hub.tga"},
         1,
         f.file + ", texture 0: no rectangle is named \"hub.tga\" (" + rects +
             "; choose one by name or index)"},
        {{"export", f.file, "0", image, "--rect", "6"},
         1,
         f.file + ", texture 0: rectangle index 6 is out of range (" + rects + ")"},
        {{"export", f.file, "0", image, "--rect", "off.tga"},
         1,
         f.file + ", texture 0, rectangle 4 \"off.tga\": The rectangle covers no pixels of its "
                  "texture"},
        {{"import", f.file, "0", image, "--rect", "crossed.tga"},
         1,
         f.file + ", texture 0, rectangle 5 \"crossed.tga\": The rectangle covers no pixels of "
                  "its texture"},
        {{"export", f.file, "2", image, "--rect", "0"},
         1,
         "texture index 2 is out of range (2 textures in the file)"},
        {{"import-all", f.file, f.folder, "--rects", "--format", "tga"}, 2, ""},
    };
    for (const Case& c : cases) {
        const Result r = Cli(f.dir, c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        if (c.code == 1) {
            EXPECT_EQ(r.err, "velvane-cli: " + c.err + "\n");
        }
        EXPECT_FALSE(fs::exists(image));
    }
    // A corner whose edges run past 255 is clipped to the page: 64 x 64 pixels.
    ASSERT_EQ(Cli(f.dir, {"export", f.file, "0", image, "--rect", "corner.tga"}).code, 0);
    EXPECT_EQ(ReadFile(image).size(), 18u + 3 * 64 * 64);
    // An image of another size is refused with the region's size.
    const Result lane = Cli(f.dir, {"import", f.file, "0", image, "--rect", "lane_a.tga"});
    EXPECT_EQ(lane.code, 1);
    EXPECT_EQ(lane.err, "velvane-cli: " + image + ": Unsupported image size (required: 128x256)\n");
}

TEST(CliRegions, APalettedRegionKeepsItsPalette) {
    RegionFixture f(true);
    const std::string dump = f.dir.File("before.dmp");
    ASSERT_EQ(Cli(f.dir, {"dump", f.file, dump}).code, 0);
    const Bytes content = ReadFile(dump);
    const auto doc = nlohmann::json::parse(Cli(f.dir, {"list", f.file, "--json"}).out);
    const size_t pal = doc["textures"][0]["palData"].get<size_t>();
    const size_t pix = doc["textures"][0]["pixData"].get<size_t>();
    // The centre in true colour, each pixel its entry's colour (top row first).
    TgaHeaderFields header;
    header.imageType = 2;
    header.width = header.height = 64;
    header.depth = 24;
    header.descriptor = 0x20;
    Bytes tga = TgaHeader(header);
    for (size_t y = 96; y < 160; ++y) {
        for (size_t x = 96; x < 160; ++x) {
            const uint8_t* colour = &content[pal + 3 * content[pix + y * 256 + x]];
            tga.insert(tga.end(), {colour[2], colour[1], colour[0]});
        }
    }
    const std::string image = f.dir.File("centre.tga");
    WriteFile(image, tga);
    // Refused as a plain import refuses it, saying how it would come in.
    const std::string refusal = ": Unsupported image file (required: Uncompressed PAL888); a "
                                "true-colour image comes onto a paletted texture with --remap "
                                "nearest or --remap dither\n";
    const Result refused = Cli(f.dir, {"import", f.file, "0", image, "--rect", "2"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err, "velvane-cli: " + image + refusal);
    ASSERT_EQ(Cli(f.dir, {"export-all", f.file, f.folder, "--rects"}).code, 0);
    WriteFile(f.Image("centre.tga"), tga);
    const Result all = Cli(f.dir, {"import-all", f.file, f.folder, "--rects"});
    EXPECT_EQ(all.code, 1);
    EXPECT_EQ(all.err, "velvane-cli: " + f.Image("centre.tga") + refusal);
    EXPECT_EQ(ReadFile(f.file), f.bytes);
    const std::string out = f.dir.File("out.bl3");
    const Result mapped = Cli(f.dir, {"import", f.file, "0", image, "--rect", "2", "--remap",
                                      "nearest", "--output", out});
    ASSERT_EQ(mapped.code, 0) << mapped.err;
    const std::string outDump = f.dir.File("out.dmp");
    ASSERT_EQ(Cli(f.dir, {"dump", out, outDump}).code, 0);
    const Bytes after = ReadFile(outDump);
    ASSERT_EQ(after.size(), content.size());
    // Outside the region nothing changed, the palette included; inside, every pixel shows the
    // colour it showed.
    for (size_t i = 0; i < content.size(); ++i) {
        const size_t x = (i - pix) % 256;
        const size_t y = (i - pix) / 256;
        if (i < pix || y >= 256 || x < 96 || x >= 160 || y < 96 || y >= 160) {
            ASSERT_EQ(after[i], content[i]) << "byte " << i;
            continue;
        }
        for (size_t c = 0; c < 3; ++c) {
            ASSERT_EQ(content[pal + 3 * after[i] + c], content[pal + 3 * content[i] + c]);
        }
    }
    EXPECT_EQ(ReadFile(f.file), f.bytes);
}

TEST(CliRegions, NamesFromTheFileBecomeSafeFileNames) {
    TempDir dir;
    Content c;
    c.Word(0).Fill(40);
    // Names of at most 13 bytes, as the scan keeps them.
    c.Directory({{Rect{"road.tga"}, Rect{"../up.tga"}, Rect{"a/b\\c:d.tga"}, Rect{"CON.tga"},
                  Rect{"nul"}, Rect{"Com1.bmp"}, Rect{"Lane.tga"}, Rect{"LANE.tga"},
                  Rect{"\x1b[2Jx\r.tga"}, Rect{" .hid. "}, Rect{"\xc9t\xe9.tga"}, Rect{".."},
                  Rect{"ROAD.bmp"}, Rect{"\x1b]0;x\x07", 0, 300, 10, 400}}});
    Pattern(c, 2 * 65536);
    const std::string file = dir.File("evil.bl4");
    const Bytes bytes = EncodePbdf(c.Bytes(), kFixtureKey, kFixtureBlockLength).bytes;
    WriteFile(file, bytes);
    const std::string folder = dir.File("out");
    const Result r = Cli(dir, {"export-all", file, folder, "--rects"});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<std::string> names = {"road.tga",
                                            "_up.tga",
                                            "a_b_c_d.tga",
                                            "CON_.tga",
                                            "nul_.tga",
                                            "Com1_.tga",
                                            "Lane.tga",
                                            "LANE-2.tga",
                                            "_[2Jx_.tga",
                                            "hid.tga",
                                            "\xc3\x89t\xc3\xa9.tga",
                                            "_.tga",
                                            "ROAD-2.tga"};
    std::string listed;
    for (const std::string& name : names) {
        listed += folder + "/" + name + "\n";
    }
    EXPECT_EQ(r.out, listed + folder + "/evil.bl4.regions.json\n");
    // The warning shows the name's control bytes escaped.
    EXPECT_EQ(r.err, "velvane-cli: warning: " + file +
                         ", texture 0, rectangle 13 \"\\x1B]0;x\\x07\"" + kWarnings);
    // Every file lies in the folder, and nothing was written beside it.
    std::set<std::string> inFolder;
    for (const auto& entry : fs::directory_iterator(folder)) {
        inFolder.insert(entry.path().filename().string());
    }
    std::set<std::string> wanted(names.begin(), names.end());
    wanted.insert("evil.bl4.regions.json");
    EXPECT_EQ(inFolder, wanted);
    std::set<std::string> beside;
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        beside.insert(entry.path().filename().string());
    }
    EXPECT_EQ(beside, (std::set<std::string>{"evil.bl4", "out"}));
    // The manifest says which file is which, and brings them back.
    const auto manifest = nlohmann::json::parse(ReadFile(folder + "/evil.bl4.regions.json"));
    EXPECT_EQ(manifest["regions"][7]["file"], "LANE-2.tga");
    EXPECT_EQ(manifest["regions"][7]["name"], "LANE.tga");
    EXPECT_EQ(manifest["regions"][8]["name"], "\x1b[2Jx\r.tga");
    EXPECT_EQ(manifest["regions"][10]["name"], "\xc3\x89t\xc3\xa9.tga");
    const Result back = Cli(dir, {"import-all", file, folder, "--rects"});
    EXPECT_EQ(back.code, 0) << back.err;
    EXPECT_EQ(back.out, "0 imported, 13 unchanged, 0 without an image; nothing to save, " + file +
                            " not written\n");
    EXPECT_EQ(ReadFile(file), bytes);
}

TEST(CliRegions, ATamperedManifestIsRefusedAndNothingIsWritten) {
    RegionFixture f;
    ASSERT_EQ(Cli(f.dir, {"export-all", f.file, f.folder, "--rects"}).code, 0);
    // An edited image, so that an import that went ahead would change the file.
    Bytes edited = ReadFile(f.Image("centre.tga"));
    Paint(edited, 64, 64, 1, 1, 0);
    WriteFile(f.Image("centre.tga"), edited);
    // A file outside the folder that a path in the manifest could reach.
    WriteFile(f.dir.File("outside.tga"), ReadFile(f.Image("lane_a.tga")));
    const Bytes written = ReadFile(f.Manifest());
    const std::string original(written.begin(), written.end());
    const nlohmann::json doc = nlohmann::json::parse(original);
    const std::string where = "velvane-cli: Region manifest " + f.Manifest() + ", regions[0]: ";
    struct Case {
        std::function<void(nlohmann::json&)> tamper;
        std::string err;
    };
    const auto notAName = [&](const std::string& shown) {
        return where + "\"" + shown +
               "\" is not an image name an export gives (a plain .tga, .bmp or .png name inside "
               "the folder)";
    };
    const std::string absolute = f.dir.File("outside.tga");
    const Case cases[] = {
        {[](auto& j) { j["regions"][0]["file"] = "../outside.tga"; }, notAName("../outside.tga")},
        {[&](auto& j) { j["regions"][0]["file"] = absolute; }, notAName(absolute)},
        {[](auto& j) { j["regions"][0]["file"] = "C:outside.tga"; }, notAName("C:outside.tga")},
        {[](auto& j) { j["regions"][0]["file"] = "lane_a.txt"; }, notAName("lane_a.txt")},
        {[](auto& j) { j["regions"][0]["file"] = "CENTRE.tga"; },
         "velvane-cli: Region manifest " + f.Manifest() +
             ", regions[2]: \"centre.tga\" is named twice"},
        {[](auto& j) { j["regions"][0]["region"]["width"] = 129; },
         where + "the region is not the 128x256 pixels at 0,0 that rectangle 0 of texture 0 "
                 "covers"},
        {[](auto& j) { j["regions"][0]["region"]["height"] = -1; },
         "velvane-cli: Region manifest " + f.Manifest() +
             ", regions[0].region: \"height\" is not a number of 0 or more"},
        {[](auto& j) { j["regions"][0]["edges"]["right"] = 128; },
         where + "the edges are not those of rectangle 0 of texture 0"},
        {[](auto& j) { j["regions"][0]["name"] = "lane_b.tga"; },
         where + "the name is not that of rectangle 0 of texture 0 (\"lane_a.tga\")"},
        {[](auto& j) { j["regions"][0]["pixels"] = "paletted"; },
         where + "the pixel form is not the texture's (RGB565)"},
        {[](auto& j) { j["regions"][0]["texture"] = 9; },
         where + "texture 9 is not in the file (2 textures)"},
        {[](auto& j) { j["regions"][0]["rect"] = 6; },
         where + "texture 0 has no rectangle 6 (6 rectangles)"},
        {[](auto& j) { j["regions"][0]["texture"] = "0"; },
         where + "\"texture\" is not a number of 0 or more"},
        {[](auto& j) { j["version"] = 2; }, "velvane-cli: Region manifest " + f.Manifest() +
                                                ": has version 2; this program reads version 1"},
        {[](auto& j) { j.erase("regions"); },
         "velvane-cli: Region manifest " + f.Manifest() + ": has no \"regions\" list"},
    };
    const auto attempt = [&](const std::string& manifest, const std::string& err) {
        WriteFile(f.Manifest(), Bytes(manifest.begin(), manifest.end()));
        const Result r = Cli(f.dir, {"import-all", f.file, f.folder, "--rects"});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, err + "\n");
        EXPECT_TRUE(r.out.empty());
        EXPECT_EQ(ReadFile(f.file), f.bytes);
        EXPECT_FALSE(fs::exists(f.file + ".bak"));
    };
    for (const Case& c : cases) {
        nlohmann::json tampered = doc;
        c.tamper(tampered);
        attempt(tampered.dump(1), c.err);
    }
    attempt("{\"format\": \"velvane-regions\", ",
            "velvane-cli: Region manifest " + f.Manifest() + ": is not valid JSON (at byte 31)");
    attempt(std::string(100, '[') + std::string(100, ']'),
            "velvane-cli: Region manifest " + f.Manifest() +
                ": is not a region manifest (nested too deep)");
    // An image of another size than its region, as a swapped file would be.
    const Bytes lane = ReadFile(f.Image("lane_a.tga"));
    WriteFile(f.Image("centre.tga"), lane);
    attempt(original,
            "velvane-cli: " + f.Image("centre.tga") + ": Unsupported image size (required: 64x64)");
    WriteFile(f.Image("centre.tga"), edited);
    fs::remove(f.Manifest());
    attempt(original.substr(0, 0),
            "velvane-cli: Region manifest " + f.Manifest() + ": is not valid JSON (at byte 1)");
    fs::remove(f.Manifest());
    const Result missing = Cli(f.dir, {"import-all", f.file, f.folder, "--rects"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.err,
              "velvane-cli: Cannot open file " + f.Manifest() + " (No such file or directory)\n");
    // The manifest as written still works.
    WriteFile(f.Manifest(), Bytes(original.begin(), original.end()));
    const Result r = Cli(f.dir, {"import-all", f.file, f.folder, "--rects"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "1 imported, 4 unchanged, 0 without an image; saved " + f.file + "\n");
}

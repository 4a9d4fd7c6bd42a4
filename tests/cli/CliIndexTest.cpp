// velvane-cli index and diff: a game folder listed file by file, and which textures differ
// between two versions of a file or of a folder, with their difference pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "CliFixtures.h"
#include "support/PngPixels.h"

using namespace clifix;
namespace fs = std::filesystem;

namespace {
// The texture content of the CLI fixture, encoded as a circuit file (key 0x4B21, blocks of
// $1000 words).
void WriteContent(const std::string& path, const std::vector<uint8_t>& content) {
    WriteFile(path, EncodePbdf(content, 0x4B21, kFixtureBlockLength).bytes);
}

// The decimal digits with commas between groups of three.
std::string Grouped(size_t value) {
    std::string digits = std::to_string(value);
    // Commas go in from the right, so an insertion never shifts a place still to be visited:
    // 1234567 becomes 1234,567 at place 4, then 1,234,567 at place 1. Three digits or fewer stay
    // as they are.
    for (size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, 1, ',');
    }
    return digits;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Only text ended by a newline becomes a line: "a\nb" gives just "a". Output that lost its
    // last newline therefore comes up one line short in the count the caller checks.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// A game folder: a circuit file, a paletted one in a subfolder, a damaged one, and a file the
// index passes by.
struct Game {
    TempDir dir;
    // Must stay declared before content: members are initialised in order of declaration, and the
    // initialiser of content is handed the address of places.
    std::vector<TexturePlace> places;
    std::vector<uint8_t> content = TextureContent(false, &places);
    std::vector<uint8_t> palettedContent = TextureContent(true);

    Game() {
        fs::create_directories(dir.Path() / "sub");
        WriteContent(dir.File("city.bl4"), content);
        WriteContent(dir.File("sub/pal.bl3"), palettedContent);
        std::vector<uint8_t> damaged = EncodePbdf(content, 0x4B21, 128).bytes;
        // At four bytes a word a block of 128 words is 512 bytes, so this flips one bit at byte 8
        // of the sixth such stretch. The size stays the same, and reading has to fail on the
        // checksum.
        damaged[5 * 512 + 8] ^= 1;
        WriteFile(dir.File("broken.bl4"), damaged);
        WriteFile(dir.File("notes.txt"), {1, 2, 3});
    }
    std::string Root() const { return PathText(dir.Path()); }
};
} // namespace

TEST(CliIndex, ListsEveryDataFileAndFailsAfterListingThemAll) {
    Game game;
    const Result r = Cli(game.dir, {"index", game.Root()});
    EXPECT_EQ(r.code, 1);
    // The size is taken from the content the encoder hands back, not from game.content, so that it
    // is the size of what was really encoded.
    const std::string size =
        Grouped(EncodePbdf(game.content, 0x4B21, kFixtureBlockLength).content.size());
    const std::vector<std::string> lines = Lines(r.out);
    // Three data files and the total; notes.txt gets no line. The assertion stops the test here,
    // as the lines are indexed below.
    ASSERT_EQ(lines.size(), 4u) << r.out;
    // The file's path as the CLI's system joins a folder and a name.
    const std::string broken = game.Root() + (CliIsWindowsBuild() ? "\\" : "/") + "broken.bl4";
    EXPECT_EQ(lines[0], "broken.bl4  Circuit .bl4  error: Checksum error while loading file \"" +
                            broken + "\"");
    EXPECT_EQ(lines[1], "city.bl4  Circuit .bl4  key $00004B21  blocks $00001000  size " + size +
                            "  3 textures");
    // The 27 characters are the path, the kind and the spaces after each. The key, blocks and size
    // of this file are not compared here.
    EXPECT_EQ(lines[2].substr(0, 27), "sub/pal.bl3  Circuit .bl3  ");
    EXPECT_NE(lines[2].find("  3 textures"), std::string::npos);
    // The damaged file counts as a file but adds no textures: 0 + 3 + 3.
    EXPECT_EQ(lines[3], "3 files, 6 textures");
    EXPECT_EQ(r.err, "velvane-cli: 1 file of 3 could not be read\n");

    // With the damaged file gone the same folder gives 0, so the 1 above came from that file
    // alone.
    fs::remove(game.dir.Path() / "broken.bl4");
    EXPECT_EQ(Cli(game.dir, {"index", game.Root()}).code, 0);
    const Result missing = Cli(game.dir, {"index", game.dir.File("missing")});
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.err, "velvane-cli: Cannot open folder " + game.dir.File("missing") +
                               " (No such file or directory)\n");

    // Windows allows no control characters in file names, so such a file cannot be made there.
    if (!CliIsWindowsBuild()) {
        // A file name with a terminal's control sequence in it is shown escaped.
        WriteContent(game.dir.File("evil\x1b[2J.bl4"), game.content);
        const Result evil = Cli(game.dir, {"index", game.Root()});
        EXPECT_EQ(evil.out.find('\x1b'), std::string::npos);
        EXPECT_NE(evil.out.find("evil\\x1B[2J.bl4  Circuit"), std::string::npos) << evil.out;
    }
}

TEST(CliIndex, JsonHoldsEachFileWithItsTexturesAsListHasThem) {
    Game game;
    const Result r = Cli(game.dir, {"index", "--json", game.Root()});
    EXPECT_EQ(r.code, 1);
    const nlohmann::json doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["folder"], game.Root());
    ASSERT_EQ(doc["files"].size(), 3u);
    const nlohmann::json& broken = doc["files"][0];
    EXPECT_EQ(broken["path"], "broken.bl4");
    // The kind is reported even for a file whose content cannot be read.
    EXPECT_EQ(broken["kind"]["typeName"], "Circuit");
    EXPECT_NE(broken["error"].get<std::string>().find("Checksum error"), std::string::npos);
    EXPECT_FALSE(broken.contains("textures"));
    for (const char* path : {"city.bl4", "sub/pal.bl3"}) {
        SCOPED_TRACE(path);
        // The output of list for the same file is the reference, so index and list cannot drift
        // apart unnoticed.
        const nlohmann::json listed =
            nlohmann::json::parse(Cli(game.dir, {"list", "--json", game.dir.File(path)}).out);
        const auto file = std::find_if(doc["files"].begin(), doc["files"].end(),
                                       [&](const nlohmann::json& f) { return f["path"] == path; });
        ASSERT_NE(file, doc["files"].end());
        for (const char* key : {"xorKey", "blockLength", "size", "kind", "textures"}) {
            EXPECT_EQ((*file)[key], listed[key]) << key;
        }
        EXPECT_FALSE(file->contains("error"));
    }
}

TEST(CliDiff, TwoFilesTheTexturesThatDifferAndTheirPictures) {
    if (!CliHasPng()) {
        GTEST_SKIP() << "the pictures are PNG files";
    }
    Game game;
    const std::string current = game.dir.File("city.bl4");
    const std::string stock = current + ".bak";
    std::vector<uint8_t> edited = game.content;
    // Texture 1: three pixels become pure red; texture 2 (128 x 128): one pixel.
    for (size_t i : {size_t{0}, size_t{1}, size_t{300}}) {
        // Pixels are RGB565 with the low byte first, so 00 F8 is 0xF800: red 31, green 0, blue 0.
        // Pixel 300 lies at bytes 600 and 601 of the texture.
        edited[game.places[1].pixData + 2 * i] = 0x00;
        edited[game.places[1].pixData + 2 * i + 1] = 0xF8;
    }
    // Byte 9 is the high byte of pixel 4, and 0x40 there is one of its red bits, so exactly one
    // pixel changes.
    edited[game.places[2].pixData + 9] ^= 0x40;
    // The rename has to come first, or the edited content would overwrite the only copy of the old
    // file. The output names the textures after city.bl4, without the .bak of the first argument.
    fs::rename(current, stock);
    WriteContent(current, edited);

    const std::string pictures = game.dir.File("diff pictures");
    const Result r = Cli(game.dir, {"diff", stock, current, "--images", pictures});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string first = PathText(fs::path(pictures) / "city.bl4.1.diff.png");
    const std::string second = PathText(fs::path(pictures) / "city.bl4.2.diff.png");
    EXPECT_EQ(r.out, "city.bl4.1  3 pixels changed\n    picture: " + first +
                         "\ncity.bl4.2  1 pixel changed\n    picture: " + second +
                         "\n2 of 3 textures differ\n");
    const PngPixels png = ReadPng(ReadFile(first));
    ASSERT_EQ(png.width, 256);
    ASSERT_EQ(png.height, 256);
    const auto rgb = [&](size_t i) {
        return std::vector<uint8_t>(png.rgb.begin() + static_cast<long>(3 * i),
                                    png.rgb.begin() + static_cast<long>(3 * i + 3));
    };
    // A changed pixel keeps its new colour in the picture; red 31 of 31 appears as 0xF8 (31 * 8),
    // not 0xFF.
    EXPECT_EQ(rgb(300), (std::vector<uint8_t>{0xF8, 0, 0}));
    // Pixel 2 was not edited, so it shows how unchanged parts look: light, with red equal to blue.
    const std::vector<uint8_t> faded = rgb(2);
    EXPECT_EQ(faded[0], faded[2]);
    EXPECT_GE(faded[0], 176);
    EXPECT_EQ(ReadPng(ReadFile(second)).width, 128);

    // Without pictures, and the same file twice.
    EXPECT_EQ(Cli(game.dir, {"diff", current, current}).out, "0 of 3 textures differ\n");
}

TEST(CliDiff, TwoFoldersFileByFile) {
    if (!CliHasPng()) {
        GTEST_SKIP() << "the pictures are PNG files";
    }
    // Both folders start with the same content, so every difference found comes from the changes
    // below.
    Game stock;
    Game current;
    // Left in one folder only, the damaged file is listed as such and does not make the exit code
    // 1.
    fs::remove(current.dir.Path() / "broken.bl4");
    std::vector<uint8_t> edited = current.content;
    edited[current.places[0].pixData] ^= 1;
    WriteContent(current.dir.File("city.bl4"), edited);
    WriteContent(current.dir.File("sub/new.bl4"), current.content);
    // Two pictures whose flattened names meet: sub/x.bl4 and sub_x.bl4.
    WriteContent(stock.dir.File("sub/x.bl4"), stock.content);
    WriteContent(stock.dir.File("sub_x.bl4"), stock.content);
    WriteContent(current.dir.File("sub/x.bl4"), edited);
    WriteContent(current.dir.File("sub_x.bl4"), edited);

    const std::string pictures = current.dir.File("pictures");
    const Result r = Cli(current.dir, {"diff", stock.Root(), current.Root(), "--images", pictures});
    EXPECT_EQ(r.code, 0) << r.err;
    // In a picture's name the slash becomes an underscore, so sub/x.bl4 and sub_x.bl4 both ask for
    // sub_x.bl4.0; the later one gets -2 instead of replacing the first picture. The four files
    // compared are city.bl4, sub/pal.bl3, sub/x.bl4 and sub_x.bl4. The paletted one is equal and
    // gets no line, and files found on one side only are not counted.
    const std::string expected = "broken.bl4  only in A\n"
                                 "city.bl4.0  1 pixel changed\n    picture: " +
                                 pictures +
                                 "/city.bl4.0.diff.png\n"
                                 "sub/new.bl4  only in B\n"
                                 "sub/x.bl4.0  1 pixel changed\n    picture: " +
                                 pictures +
                                 "/sub_x.bl4.0.diff.png\n"
                                 "sub_x.bl4.0  1 pixel changed\n    picture: " +
                                 pictures +
                                 "/sub_x.bl4.0-2.diff.png\n"
                                 "3 textures differ in 3 of 4 files compared\n";
    EXPECT_EQ(r.out, expected);
    EXPECT_TRUE(fs::exists(fs::path(pictures) / "sub_x.bl4.0-2.diff.png"));

    // A file that cannot be read is named in its place; the others are still compared.
    std::vector<uint8_t> damaged = EncodePbdf(current.content, 0x4B21, 128).bytes;
    damaged[5 * 512 + 8] ^= 1;
    WriteFile(current.dir.File("city.bl4"), damaged);
    const Result failed = Cli(current.dir, {"diff", stock.Root(), current.Root()});
    EXPECT_EQ(failed.code, 1);
    EXPECT_NE(failed.out.find("city.bl4  error: Checksum error while loading file"),
              std::string::npos)
        << failed.out;
    EXPECT_NE(failed.out.find("sub/x.bl4.0  1 pixel changed"), std::string::npos);
    EXPECT_EQ(failed.err, "velvane-cli: 1 file could not be compared\n");
}

TEST(CliDiff, Refusals) {
    Game game;
    // The content is that of city.bl4, so only the extension makes this a file of another kind.
    WriteContent(game.dir.File("car.bv4"), game.content);
    struct Case {
        std::vector<std::string> args;
        int code;
        // The start of the expected message; the last case stops before the reason that follows
        // the path.
        std::string err;
    };
    const std::string city = game.dir.File("city.bl4");
    const Case cases[] = {
        {{"diff", city, game.Root()},
         2,
         "velvane-cli: diff compares two files or two folders: " + game.Root() + " is a folder, " +
             city + " is not\n"},
        {{"diff", city, game.dir.File("car.bv4")},
         1,
         "velvane-cli: " + city + " and " + game.dir.File("car.bv4") +
             " are files of different kinds (Circuit .bl4, Voiture .bv4)\n"},
        {{"diff", city, game.dir.File("missing.bl4")},
         1,
         "velvane-cli: Cannot open file " + game.dir.File("missing.bl4") +
             " (No such file or directory)\n"},
        {{"diff", city, city, "--images", game.dir.File("notes.txt")},
         1,
         "velvane-cli: Cannot create folder " + game.dir.File("notes.txt")},
    };
    // The last case compares a file with itself, so nothing but the picture folder can fail:
    // notes.txt already exists as a file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[2]);
        const Result r = Cli(game.dir, c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

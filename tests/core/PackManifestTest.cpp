// The manifest of a mod pack read as hostile text, and the data-file paths a pack may name:
// every refusal says why; what the writer writes reads back the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "mods/PackManifest.h"
#include "mods/PackPaths.h"
#include "platform/StreamErrors.h"
#include "support/BuildTarget.h"
#include "support/StreamBytes.h"
#include "support/TempFiles.h"

using namespace fixtures;
namespace fs = std::filesystem;

namespace {
// A valid manifest that the tests read back or spoil in one place. Its values cover the text
// rules: UTF-8 in the author, a line break in the description, Latin-1 in a rectangle name and a
// capital digit in a digest.
TPackManifest OneEntry() {
    TPackManifest manifest;
    manifest.Info = {"Red kerbs", "Ann \xC3\xA9", "Kerbs in red.\nAnd white."};
    TPackEntry entry;
    entry.File = "data/city.bl4";
    entry.Kind = "bl4";
    entry.Texture = 2;
    entry.Signature = {256, 256, TTextureForm::Rgb565, {"ROAD.TGA", "sky_\xE9t\xE9"}};
    // The result is dereferenced at once, so the text has to be a full digest of 64 hexadecimal
    // digits.
    entry.Stock = *TSha256::FromHex(std::string(64, 'a'));
    // 63 digits and a capital C make 64; the digest is expected to come back with a small c.
    entry.New = *TSha256::FromHex(std::string(63, 'b') + "C");
    entry.Image = "textures/data/city.bl4.2.png";
    manifest.Entries.push_back(entry);
    return manifest;
}

// The manifest of OneEntry as JSON, for a test to spoil.
nlohmann::json Json() {
    // Parsed anew on each call, so what one case spoils does not reach the next.
    return nlohmann::json::parse(WritePackManifest(OneEntry()));
}

// Gives the message of the refusal, or an empty string when the text is accepted.
std::string Refusal(const std::string& text) {
    return ErrorOf([&] { ReadPackManifest(text); });
}
} // namespace

TEST(PackManifest, WhatIsWrittenReadsBackTheSame) {
    const TPackManifest written = OneEntry();
    const TPackManifest read = ReadPackManifest(WritePackManifest(written));
    EXPECT_EQ(read.Info.Name, written.Info.Name);
    EXPECT_EQ(read.Info.Author, written.Info.Author);
    EXPECT_EQ(read.Info.Description, written.Info.Description);
    ASSERT_EQ(read.Entries.size(), 1u);
    const TPackEntry& e = read.Entries[0];
    EXPECT_EQ(e.File, "data/city.bl4");
    EXPECT_EQ(e.Kind, "bl4");
    EXPECT_EQ(e.Texture, 2u);
    // Rectangle names are Latin-1 in the file, UTF-8 in the manifest, Latin-1 again when read.
    EXPECT_EQ(e.Signature, written.Entries[0].Signature);
    EXPECT_EQ(e.Stock, written.Entries[0].Stock);
    // Digits are read in either case and written in lower case.
    EXPECT_EQ(e.New.Hex(), std::string(63, 'b') + "c");
    EXPECT_EQ(e.Image, written.Entries[0].Image);
    // Looks at the JSON itself: a round trip alone would also succeed if writer and reader both
    // left the name in Latin-1. The single byte E9 must have become the pair C3 A9.
    EXPECT_EQ(Json()["entries"][0]["rectangles"][1], "sky_\xC3\xA9t\xC3\xA9");
}

TEST(PackManifest, RefusesWhatIsNotAManifestOfThisFormatSayingWhy) {
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> spoil;
        std::string reason;
    };
    // The return type is spelled out because a deduced one would be a copy, and the cases would
    // then spoil the copy instead of j.
    const auto entry = [](nlohmann::json& j) -> nlohmann::json& { return j["entries"][0]; };
    // Each case changes a valid manifest, so the reason can come from that change alone. Messages
    // count entries from 1, so index 0 is "entry 1". In the rectangle case the text is the euro
    // sign, valid UTF-8 but outside Latin-1.
    const Case cases[] = {
        {"format", [](auto& j) { j["format"] = "zip"; },
         "'format' is not \"velvane-pack\" (not a mod pack manifest)"},
        {"version", [](auto& j) { j["version"] = 2; },
         "format version 2 (made by a newer Velvane; this one reads version 1)"},
        {"no name", [](auto& j) { j.erase("name"); }, "'name' is missing"},
        {"empty name", [](auto& j) { j["name"] = ""; }, "'name' is empty"},
        {"control in name", [](auto& j) { j["name"] = "a\x1b[2Jb"; },
         "'name' holds a control character"},
        {"no entries", [](auto& j) { j["entries"] = nlohmann::json::array(); },
         "'entries' is empty"},
        {"entries not a list", [](auto& j) { j["entries"] = 3; }, "'entries' must be a list"},
        {"dot dot", [&](auto& j) { entry(j)["file"] = "data/../../etc/x.bl4"; },
         "entry 1: 'file' is not allowed: the path holds '..' as a folder name"},
        {"absolute", [&](auto& j) { entry(j)["file"] = "/etc/city.bl4"; },
         "entry 1: 'file' is not allowed: the path is absolute (it must be relative to the "
         "game folder)"},
        {"drive", [&](auto& j) { entry(j)["file"] = "C:/pod/city.bl4"; },
         "entry 1: 'file' is not allowed: the path holds a colon (a drive letter or a stream "
         "name)"},
        {"backslash", [&](auto& j) { entry(j)["file"] = "data\\city.bl4"; },
         "entry 1: 'file' is not allowed: the path holds a backslash (paths use forward "
         "slashes)"},
        {"control", [&](auto& j) { entry(j)["file"] = "data/ci\nty.bl4"; },
         "entry 1: 'file' holds a control character"},
        {"device", [&](auto& j) { entry(j)["file"] = "data/con.bl4"; },
         "entry 1: 'file' is not allowed: the path holds a device name Windows reserves"},
        {"unknown kind", [&](auto& j) { entry(j)["file"] = "data/city.exe"; },
         "entry 1: 'file' is not allowed: the path does not end in the extension of a known "
         "data file kind"},
        {"kind", [&](auto& j) { entry(j)["kind"] = "bl3"; },
         "entry 1: 'kind' does not match the file's extension"},
        {"index", [&](auto& j) { entry(j)["texture"] = -1; },
         "entry 1: 'texture' must be a whole number from 0 to 1048576"},
        {"size", [&](auto& j) { entry(j)["width"] = 1 << 20; },
         "entry 1: 'width' must be a whole number from 1 to 1024"},
        {"form", [&](auto& j) { entry(j)["form"] = "rgb888"; },
         "entry 1: 'form' must be \"rgb565\" or \"paletted\""},
        {"rectangle", [&](auto& j) { entry(j)["rectangles"][0] = "\xE2\x82\xAC"; },
         "entry 1: 'rectangles' must hold names of at most 32 Latin-1 characters"},
        {"digest", [&](auto& j) { entry(j)["stock"] = "abc"; },
         "entry 1: 'stock' must be a SHA-256 digest of 64 hexadecimal digits"},
        {"twice", [&](auto& j) { j["entries"].push_back(entry(j)); },
         "two entries for data/city.bl4, texture 2"},
        {"twice in another case",
         [&](auto& j) {
             // Paths differing only in letter case count as the same file, in line with the
             // lookup, which also accepts another letter case. The message spells the path as the
             // second entry does.
             j["entries"].push_back(entry(j));
             j["entries"][1]["file"] = "DATA/City.BL4";
         },
         "two entries for DATA/City.BL4, texture 2"},
    };
    for (const Case& c : cases) {
        nlohmann::json j = Json();
        c.spoil(j);
        EXPECT_EQ(Refusal(j.dump()), "velvane-pack.json: " + c.reason) << c.what;
    }
    // The text is 26 characters long, so the parser meets its end at column 27, where the next key
    // should start.
    EXPECT_EQ(Refusal("{\"format\": \"velvane-pack\","),
              "velvane-pack.json: not valid JSON (parse error at line 1, column 27: syntax error "
              "while parsing object key - unexpected end of input; expected string literal)");
    EXPECT_EQ(Refusal("[1]"), "velvane-pack.json: not a JSON object");
    // Balanced brackets are valid JSON, so it is the depth limit that refuses them and not the
    // syntax.
    EXPECT_EQ(Refusal(std::string(100000, '[') + std::string(100000, ']')),
              "velvane-pack.json: nested deeper than 16 levels");
    // 17 << 20 is 17825792 bytes. Blank text is no JSON either, so this message shows that the
    // size is checked before parsing.
    EXPECT_EQ(Refusal(std::string(17 << 20, ' ')), "velvane-pack.json: larger than 16777216 bytes");
}

TEST(PackManifest, TheWriterRefusesWhatTheReaderWould) {
    TPackManifest manifest = OneEntry();
    manifest.Info.Name = "";
    EXPECT_EQ(ErrorOf([&] { WritePackManifest(manifest); }), "the pack's name is empty");
    // The byte FF never occurs in UTF-8.
    manifest.Info.Name = "bad \xFF";
    EXPECT_EQ(ErrorOf([&] { WritePackManifest(manifest); }),
              "the pack's name, author and description must be UTF-8 text");
    // Starts again from a valid manifest, or the bad name would still be there to be refused in
    // place of the path.
    manifest = OneEntry();
    manifest.Entries[0].File = "../city.bl4";
    // The writer reports a bad entry in the reader's own words, prefix included, unlike the two
    // messages about the pack's name above.
    EXPECT_EQ(ErrorOf([&] { WritePackManifest(manifest); }),
              "velvane-pack.json: entry 1: 'file' is not allowed: the path holds '..' as a "
              "folder name");
}

TEST(PackPaths, AFileIsFoundOnlyInsideTheGameFolder) {
    TempDir dir;
    const fs::path game = dir.Path() / "game";
    fs::create_directories(game / "Data");
    fs::create_directories(dir.Path() / "elsewhere");
    WriteFile(PathText(game / "Data" / "CITY.BL4"), {1});
    WriteFile(PathText(game / "Data" / "twin.bl4"), {1});
    // Together with twin.bl4 this makes a request such as DATA/Twin.BL4 ambiguous, as it matches
    // neither name exactly.
    WriteFile(PathText(game / "Data" / "TWIN.bl4"), {1});
    WriteFile(PathText(dir.Path() / "elsewhere" / "out.bl4"), {1});
    // A folder with a data file's extension gets past the check on the extension, so the refusal
    // has to come from what is on the disk.
    fs::create_directories(game / "Data" / "folder.bl4");
    const bool links = !kBuiltForWindows;
    if (links) {
        // Three links: one to a folder outside the game, one to a file inside it with the same
        // extension, and one whose own extension differs from its target's.
        fs::create_symlink(dir.Path() / "elsewhere", game / "away");
        fs::create_symlink(game / "Data" / "CITY.BL4", game / "inside.bl4");
        fs::create_symlink(game / "Data" / "CITY.BL4", game / "other.bl3");
    }
    const std::string root = GameFolderPath(PathText(game));
    struct Case {
        const char* path;
        const char* relative; // found as, or "" when refused
        const char* problem;
    };
    // An exact name wins over one differing in letter case: data/twin.bl4 is found although
    // TWIN.bl4 is there too, even with its folder written in another case.
    const Case cases[] = {
        {"Data/CITY.BL4", "Data/CITY.BL4", ""},
        // Another letter case finds the one file that matches.
        {"data/city.bl4", "Data/CITY.BL4", ""},
        {"data/twin.bl4", "Data/twin.bl4", ""},
        {"DATA/Twin.BL4", "",
         "several names in the game folder differ from it only in letter case"},
        {"data/missing.bl4", "", "no such data file in the game folder"},
        {"data/folder.bl4", "", "not a regular file"},
        {"../elsewhere/out.bl4", "", "the path holds '..' as a folder name"},
    };
    for (const Case& c : cases) {
        // A refusal is returned in Problem with Relative left empty; it is not thrown.
        const TGameFilePath found = ResolveGameFile(root, c.path);
        EXPECT_EQ(found.Problem, c.problem) << c.path;
        EXPECT_EQ(found.Relative, c.relative) << c.path;
    }
    if (links) {
        // A link is followed while it stays in the game folder, to a file of the same kind.
        EXPECT_EQ(ResolveGameFile(root, "away/out.bl4").Problem,
                  "the path leads out of the game folder");
        // The path given back is the target's, not the link's.
        EXPECT_EQ(ResolveGameFile(root, "inside.bl4").Relative, "Data/CITY.BL4");
        EXPECT_EQ(ResolveGameFile(root, "other.bl3").Problem,
                  "the path leads to a file of another kind");
    }
    // A missing game folder makes GameFolderPath throw. The test asks for some message and leaves
    // its wording open.
    EXPECT_NE(ErrorOf([&] { GameFolderPath(PathText(dir.Path() / "none")); }), "");
}

// velvane-cli pack as players and modders run it: a pack made of a modder's edited copy applies
// to a fresh game and comes off again byte for byte; hostile packs are refused, naming why, with
// nothing written; a second pack on a texture needs --replace; a failure part-way leaves every
// file as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "CliFixtures.h"
#include "support/FolderFaults.h"
#include "support/GameFolder.h"
#include "support/ZipFiles.h"

using namespace clifix;
namespace fs = std::filesystem;

namespace {
// The data files of a game folder: backups and the journal left out.
std::map<std::string, Bytes> DataFiles(const fs::path& game) {
    // FolderBytes keys each file by its path within the folder, with forward slashes, and the
    // filter below relies on that. Saving leaves NAME.bak and pack commands leave a journal, so
    // two folders with equal game data could still differ in these.
    std::map<std::string, Bytes> files = FolderBytes(game);
    std::erase_if(files, [](const auto& file) {
        return file.first.starts_with(".velvane/") || file.first.ends_with(".bak");
    });
    return files;
}

// A stock game under dir/stock, and packs made of edited copies of it.
struct PackGames {
    TempDir dir;
    GameFolder stock;

    // Make passes this unedited copy as --stock. It must be on disk before the first pack is made
    // and must stay unedited afterwards.
    PackGames() { stock.WriteTo(dir.Path() / "stock"); }

    // Starts from a new stock GameFolder, applies edit and writes it to its own modder-NAME
    // folder, so one test can make several packs that know nothing of each other. The failure
    // check is an EXPECT because ASSERT macros need a function that returns void; the path comes
    // back even if create failed.
    std::string Make(const std::string& name, const std::function<void(GameFolder&)>& edit) {
        GameFolder edited;
        edit(edited);
        edited.WriteTo(dir.Path() / ("modder-" + name));
        const std::string pack = dir.File(name + ".zip");
        // The edited folder is written directly, with no import and so no NAME.bak to compare
        // against. Without --stock, create would find no texture that differs.
        const Result r = Cli(dir, {"pack", "create", pack, "--game", dir.File("modder-" + name),
                                   "--stock", dir.File("stock"), "--name", name});
        EXPECT_EQ(r.code, 0) << r.err;
        return pack;
    }

    // Gives a new game folder with the same content as stock, for packs to be applied to, so that
    // stock itself is never written to.
    std::string Fresh(const std::string& name) {
        stock.WriteTo(dir.Path() / name);
        return dir.File(name);
    }
};

// Exports texture index of file as a BMP, changes its first pixel row, and imports it back, as
// a modder's round trip through an image editor does (the first save keeps NAME.bak).
void EditLikeAModder(const TempDir& dir, const std::string& file, int index) {
    // An ASSERT that fails here leaves only this helper; the calling test runs on and fails at its
    // own checks.
    const std::string image = dir.File("edit.bmp");
    ASSERT_EQ(Cli(dir, {"export", file, std::to_string(index), image}).code, 0);
    Bytes bmp = ReadFile(image);
    // A BMP header holds the offset of the pixel data as a 32-bit number at byte 10, so the
    // header's length need not be assumed.
    const size_t pixels = Get32(bmp, 10);
    // XOR with 0xF8 flips the top five bits of each byte, for example 0x10 becomes 0xE8. RGB565
    // keeps at least five bits a channel, so the change cannot be lost when colours are narrowed.
    for (size_t i = 0; i < 192; ++i) {
        bmp[pixels + i] = static_cast<uint8_t>(bmp[pixels + i] ^ 0xF8);
    }
    WriteFile(image, bmp);
    // Without --output the import saves over the file itself and leaves the backup that pack
    // create later takes as the stock version.
    const Result r = Cli(dir, {"import", file, std::to_string(index), image});
    ASSERT_EQ(r.code, 0) << r.err;
}

// Asks the program itself: listing the packs of a folder that has none exits with 0 when packs are
// built in. The static runs the probe once per process, however many tests ask.
bool CliHasPacks() {
    static const bool has = [] {
        TempDir dir;
        return Cli(dir, {"pack", "list", "--game", PathText(dir.Path())}).code == 0;
    }();
    return has;
}

// Has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper
// function it would leave the helper and the test would go on.
#define SKIP_WITHOUT_PACKS()                                                                       \
    if (!CliHasPacks())                                                                            \
    GTEST_SKIP() << "the CLI under test is built without mod packs"
} // namespace

TEST(CliPack, AModdersEditedDemoFilesApplyToAFreshCopyAndComeOffByteForByte) {
    SKIP_WITHOUT_PACKS();
    TempDir dir;
    const fs::path samples = VELVANE_SAMPLES_DIR;
    // Without the recursive option fs::copy takes only the files directly in the samples folder.
    fs::copy(samples, dir.Path() / "modder");
    fs::copy(samples, dir.Path() / "fresh");
    const std::string modder = dir.File("modder");
    const std::string fresh = dir.File("fresh");
    // Edited in the opposite order to the one expected in the output below, which goes by file
    // name and not by time of change.
    EditLikeAModder(dir, modder + "/demo_circuit.bl4", 2);
    EditLikeAModder(dir, modder + "/demo_chained.bl8", 1);
    // Both snapshots are taken before any pack command runs: original is what remove must restore,
    // edited is what apply must produce.
    const auto original = DataFiles(fresh);
    const auto edited = DataFiles(modder);

    const std::string pack = dir.File("sunset.zip");
    // No --stock here: the backups left by the two imports serve as the stock versions.
    Result r = Cli(
        dir, {"pack", "create", pack, "--game", modder, "--name", "Red sunset", "--author", "Ann"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "demo_chained.bl8: texture 1\ndemo_circuit.bl4: texture 2\nwrote " + pack +
                         ": \"Red sunset\", 2 textures from 2 files\n");

    r = Cli(dir, {"pack", "check", pack, "--game", fresh});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "demo_chained.bl8, texture 1: can apply\ndemo_circuit.bl4, texture 2: can "
                     "apply\n2 entries: 2 can apply\n");
    r = Cli(dir, {"pack", "apply", pack, "--game", fresh});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "applied \"Red sunset\": 2 textures written in 2 files\n");
    // Whole files are compared, so apply must give the same bytes as the modder's own import, not
    // merely the same pixels.
    EXPECT_EQ(DataFiles(fresh), edited);
    // A pack that is already in place still passes check with exit code 0, unlike a conflict with
    // another pack, which gives 1.
    r = Cli(dir, {"pack", "check", pack, "--game", fresh});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "demo_chained.bl8, texture 1: applied already\ndemo_circuit.bl4, texture 2: "
                     "applied already\n2 entries: 2 applied already\n");
    // Applying twice must not record the pack twice: the list that follows still has one line.
    r = Cli(dir, {"pack", "apply", pack, "--game", fresh});
    EXPECT_EQ(r.out, "the pack \"Red sunset\" is applied already; nothing written\n");
    r = Cli(dir, {"pack", "list", "--game", fresh});
    EXPECT_EQ(r.out, "1. \"Red sunset\": 2 textures in 2 files, by Ann\n");

    // Packs are removed by the name given to create, not by the name of the zip file.
    r = Cli(dir, {"pack", "remove", "Red sunset", "--game", fresh});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "removed \"Red sunset\": 2 textures put back\n");
    EXPECT_EQ(DataFiles(fresh), original);
    EXPECT_EQ(Cli(dir, {"pack", "list", "--game", fresh}).out, "no mod pack is applied\n");
}

TEST(CliPack, ShowPrintsTheManifestWithControlBytesEscaped) {
    SKIP_WITHOUT_PACKS();
    PackGames g;
    // Built by hand instead of through Make, which passes no description.
    GameFolder edited;
    edited.Edit("data/city.bl4", 1, 0x55);
    edited.Edit("cars/car.bv4", 0, 0x55);
    edited.WriteTo(g.dir.Path() / "modder");
    const std::string pack = g.dir.File("walls.zip");
    // The bytes C2 9B are UTF-8 for U+009B, a control character that terminals may read as the
    // start of a command; with 2J after it, the command clears the screen. The literal is split
    // because \x takes every hex digit that follows and would swallow the 2.
    Result r = Cli(g.dir, {"pack", "create", pack, "--game", g.dir.File("modder"), "--stock",
                           g.dir.File("stock"), "--name",
                           "Walls\xC2\x9B"
                           "2J",
                           "--description", "Line one.\nLine two."});
    ASSERT_EQ(r.code, 0) << r.err;
    // The two-byte character is shown as one escape, \x9B, its code point.
    EXPECT_EQ(r.out, "cars/car.bv4: texture 0\ndata/city.bl4: texture 1\nwrote " + pack +
                         ": \"Walls\\x9B2J\", 2 textures from 2 files\n");
    r = Cli(g.dir, {"pack", "show", pack});
    EXPECT_EQ(r.code, 0) << r.err;
    // An empty author keeps its line, and the second line of the description is indented 13
    // columns to stand under the first.
    EXPECT_EQ(r.out, "Name:        Walls\\x9B2J\n"
                     "Author:      \n"
                     "Description: Line one.\n"
                     "             Line two.\n"
                     "Entries:     2\n"
                     "  cars/car.bv4, texture 0: 128x128 RGB565, rectangle body.tga "
                     "(textures/cars/car.bv4.0.png)\n"
                     "  data/city.bl4, texture 1: 256x256 RGB565, rectangle WALL.bmp "
                     "(textures/data/city.bl4.1.png)\n");
    r = Cli(g.dir, {"pack", "show", pack, "--json"});
    EXPECT_EQ(r.code, 0) << r.err;
    // The JSON form carries the name unescaped for the terminal, so parsing it gives back exactly
    // the bytes passed to create.
    const nlohmann::json manifest = nlohmann::json::parse(r.out);
    EXPECT_EQ(manifest["format"], "velvane-pack");
    EXPECT_EQ(manifest["name"], "Walls\xC2\x9B"
                                "2J");
    EXPECT_EQ(manifest["entries"][1]["file"], "data/city.bl4");
    EXPECT_EQ(manifest["entries"][1]["rectangles"], nlohmann::json::array({"WALL.bmp"}));

    // A rectangle name may hold any byte a file does; the terminal sees it escaped.
    std::vector<ZipEntry> parts = ZipEntries(ReadFile(pack));
    // The manifest is the first part of the zip that create writes; the tests that spoil packs
    // count on this too.
    nlohmann::json spoiled = nlohmann::json::parse(parts[0].bytes);
    // ESC ]0; up to BEL is the terminal sequence that sets the window title. Both control bytes
    // are ASCII, so dump() accepts them; it throws on text that is not valid UTF-8.
    spoiled["entries"][0]["rectangles"][0] = "b\x1b]0;x\x07";
    parts[0].bytes = BytesOfText(spoiled.dump());
    WriteFile(pack, ZipOf(parts));
    r = Cli(g.dir, {"pack", "show", pack});
    EXPECT_THAT(r.out, testing::HasSubstr("  cars/car.bv4, texture 0: 128x128 RGB565, rectangle "
                                          "b\\x1B]0;x\\x07 (textures/cars/car.bv4.0.png)\n"));
}

TEST(CliPack, HostilePacksAreRefusedWithTheReasonAndNothingIsWritten) {
    SKIP_WITHOUT_PACKS();
    PackGames g;
    // One edited texture gives two parts: part 0 is the manifest, part 1 the image. Messages count
    // entries from 1, so entries[0] is reported as entry 1.
    const std::string good = g.Make("Good", [](GameFolder& e) { e.Edit("data/city.bl4", 2, 9); });
    const std::vector<ZipEntry> parts = ZipEntries(ReadFile(good));
    const std::string game = g.Fresh("game");
    // FolderBytes rather than DataFiles, so that a stray backup or journal left by a refused pack
    // is noticed as well.
    const auto before = FolderBytes(game);
    // The good pack with its manifest spoiled, or one of its parts replaced.
    const auto spoiled = [&](const std::function<void(nlohmann::json&)>& spoil) {
        // Parsed anew on each call, and the parts are copied, so one case's damage never reaches
        // the next.
        nlohmann::json manifest = nlohmann::json::parse(parts[0].bytes);
        spoil(manifest);
        std::vector<ZipEntry> entries = parts;
        entries[0].bytes = BytesOfText(manifest.dump());
        return ZipOf(entries);
    };
    // Swaps in raw bytes, which lets a case hold a manifest that is not JSON or an image that is
    // not a PNG.
    const auto replaced = [&](size_t part, Bytes bytes) {
        std::vector<ZipEntry> entries = parts;
        entries[part].bytes = std::move(bytes);
        return ZipOf(entries);
    };
    struct Case {
        const char* what;
        Bytes zip;
        std::string err; // after "velvane-cli: PACK: "
    };
    // The cut-off JSON has 11 characters, so its end is reported at column 12. The oversized
    // manifest is 20 << 20 = 20971520 spaces, above the limit of 16777216, and is refused for its
    // size before any parsing.
    const Case cases[] = {
        {"a path with ..", spoiled([](auto& m) { m["entries"][0]["file"] = "../game/x.bl4"; }),
         "velvane-pack.json: entry 1: 'file' is not allowed: the path holds '..' as a folder "
         "name\n"},
        {"an absolute path", spoiled([](auto& m) { m["entries"][0]["file"] = "/tmp/x.bl4"; }),
         "velvane-pack.json: entry 1: 'file' is not allowed: the path is absolute (it must be "
         "relative to the game folder)\n"},
        {"invalid JSON", replaced(0, BytesOfText("{\"format\": ")),
         "velvane-pack.json: not valid JSON (parse error at line 1, column 12: syntax error "
         "while parsing value - unexpected end of input; expected '[', '{', or a literal)\n"},
        {"not a pack", BytesOfText("just text"), "not a mod pack: Not a zip archive\n"},
        {"a zip bomb for a manifest", replaced(0, Bytes(20 << 20, ' ')),
         "velvane-pack.json: 20971520 bytes, more than a manifest can need (at most "
         "16777216)\n"},
    };
    for (const Case& c : cases) {
        const std::string pack = g.dir.File("hostile.zip");
        WriteFile(pack, c.zip);
        // Both commands must give the same error, since these packs are refused while being read,
        // before their entries are compared with the game.
        for (const char* command : {"check", "apply"}) {
            const Result r = Cli(g.dir, {"pack", command, pack, "--game", game});
            EXPECT_EQ(r.code, 1) << c.what;
            EXPECT_EQ(r.err, "velvane-cli: " + pack + ": " + c.err) << c.what << " " << command;
        }
        EXPECT_EQ(FolderBytes(game), before) << c.what;
    }

    // Entries that cannot apply: check names them, apply writes nothing.
    const std::string image = "textures/data/city.bl4.2.png";
    struct EntryCase {
        const char* what;
        Bytes zip;
        std::string line;
    };
    // These packs can be read, and the fault lies in how an entry fits the game. The file has 3
    // textures, so index 9 is past the last, 2. The huge image is 4 << 20 = 4194304 zero bytes,
    // which is no PNG either, but the size is what gets reported.
    const EntryCase entryCases[] = {
        {"a texture that is not there", spoiled([](auto& m) { m["entries"][0]["texture"] = 9; }),
         "data/city.bl4, texture 9: not in the file (it has 3 textures)"},
        {"a file that is not there",
         spoiled([](auto& m) { m["entries"][0]["file"] = "data/other.bl4"; }),
         "data/other.bl4: no such data file in the game folder"},
        {"another texture at the index",
         spoiled([](auto& m) { m["entries"][0]["rectangles"] = {"SIGN.tga"}; }),
         "data/city.bl4, texture 2: another texture at that index (the file has 128x128 RGB565, "
         "rectangle BIKE.tga; the pack was made for 128x128 RGB565, rectangle SIGN.tga)"},
        {"another stock texture",
         spoiled([](auto& m) { m["entries"][0]["stock"] = std::string(64, '0'); }),
         "data/city.bl4, texture 2: not the texture this pack was made for (already changed by "
         "another mod, or another version of the game)"},
        {"a huge image", replaced(1, Bytes(4 << 20, 0)),
         "data/city.bl4, texture 2: " + image +
             ": 4194304 bytes, more than a PNG image of its texture can need (at most 1122448)"},
    };
    for (const EntryCase& c : entryCases) {
        const std::string pack = g.dir.File("hostile.zip");
        WriteFile(pack, c.zip);
        // check prints its verdict on standard output, as a report; apply sends the same line to
        // standard error, with the program's name before it.
        Result r = Cli(g.dir, {"pack", "check", pack, "--game", game});
        EXPECT_EQ(r.code, 1) << c.what;
        EXPECT_EQ(r.out, c.line + "\n1 entry: 1 cannot apply\n") << c.what;
        r = Cli(g.dir, {"pack", "apply", pack, "--game", game});
        EXPECT_EQ(r.code, 1) << c.what;
        EXPECT_EQ(r.err, "velvane-cli: " + c.line +
                             "\nvelvane-cli: nothing written: 1 entry: 1 cannot apply\n")
            << c.what;
        EXPECT_EQ(FolderBytes(game), before) << c.what;
    }
}

TEST(CliPack, ASecondPackOnATextureNeedsReplaceAndARemoveUnderItNeedsForce) {
    SKIP_WITHOUT_PACKS();
    PackGames g;
    // Both packs are made against stock and change the same texture to different values, so B
    // cannot find the stock texture it expects once A is applied.
    const std::string a = g.Make("A", [](GameFolder& e) { e.Edit("data/city.bl4", 2, 0x11); });
    const std::string b = g.Make("B", [](GameFolder& e) { e.Edit("data/city.bl4", 2, 0x22); });
    const std::string game = g.Fresh("game");
    ASSERT_EQ(Cli(g.dir, {"pack", "apply", a, "--game", game}).code, 0);
    const std::string conflict = "data/city.bl4, texture 2: changed by the pack \"A\", applied "
                                 "before (pack apply --replace replaces it)";
    Result r = Cli(g.dir, {"pack", "check", b, "--game", game});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, conflict + "\n1 entry: 1 in conflict with another pack\n");
    EXPECT_EQ(r.err, "velvane-cli: " + b + " cannot be applied as it is\n");
    r = Cli(g.dir, {"pack", "apply", b, "--game", game});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "velvane-cli: " + conflict +
                         "\nvelvane-cli: nothing written: 1 entry: 1 in conflict with another "
                         "pack\n");
    // Replacing does not drop A from the list, though its only texture now shows B's pixels. The
    // list keeps the order of applying.
    r = Cli(g.dir, {"pack", "apply", b, "--game", game, "--replace"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Cli(g.dir, {"pack", "list", "--game", game}).out,
              "1. \"A\": 1 texture in 1 file\n2. \"B\": 1 texture in 1 file\n");

    const std::string underB = "data/city.bl4, texture 2: changed since by the pack \"B\"";
    r = Cli(g.dir, {"pack", "remove", "A", "--game", game});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "velvane-cli: " + underB +
                         "\nvelvane-cli: nothing written (pack remove --force puts back the "
                         "rest and keeps these as they are)\n");
    // With --force A leaves the list but puts back 0 textures, because its only one belongs to B
    // by now and is kept.
    r = Cli(g.dir, {"pack", "remove", "A", "--game", game, "--force"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "removed \"A\": 0 textures put back\nkept as it is: " + underB + "\n");
    // B was written over A's version, yet removing it must bring back the stock texture and not
    // A's, as A is no longer applied.
    r = Cli(g.dir, {"pack", "remove", "B", "--game", game});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(DataFiles(game), DataFiles(g.dir.File("stock")));
}

TEST(CliPack, ErrorsNameWhatIsWrong) {
    SKIP_WITHOUT_PACKS();
    PackGames g;
    const std::string game = g.Fresh("game");
    const std::string missing = g.dir.File("missing.zip");
    const std::string noGame = g.dir.File("no-game");
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;
    };
    // Exit code 1 is a command that failed, 2 a command line that is incomplete. The apply without
    // --game names a missing zip and still gives 2, so the arguments are checked before the file
    // is opened. The name with ESC is refused although this game has nothing to pack, so the name
    // is checked before textures are compared.
    const Case cases[] = {
        {{"pack", "apply", missing, "--game", game},
         1,
         "velvane-cli: Cannot open file " + missing + " (No such file or directory)\n"},
        {{"pack", "list", "--game", noGame},
         1,
         "velvane-cli: Cannot open game folder " + noGame + " (No such file or directory)\n"},
        {{"pack", "remove", "Nothing", "--game", game},
         1,
         "velvane-cli: no pack named \"Nothing\" is applied (none is)\n"},
        {{"pack", "create", g.dir.File("none.zip"), "--game", game},
         1,
         "velvane-cli: no texture under " + game +
             " differs from its stock version (0 files with one); no pack written\n"},
        {{"pack", "create", g.dir.File("bad.zip"), "--game", game, "--name", "a\x1b[2J"},
         1,
         "velvane-cli: the pack's 'name' holds a control character\n"},
        {{"pack", "apply", missing}, 2, ""},
        {{"pack"}, 2, ""},
    };
    for (const Case& c : cases) {
        const Result r = Cli(g.dir, c.args);
        EXPECT_EQ(r.code, c.code) << c.args[1];
        // An empty err means that only the exit code is checked.
        if (!c.err.empty()) {
            EXPECT_EQ(r.err, c.err) << c.args[1];
        }
    }
    // A create that finds no changed texture must not leave an empty zip behind.
    EXPECT_FALSE(fs::exists(g.dir.Path() / "none.zip"));
}

TEST(CliPackFaults, AFailureInjectedPartWayLeavesEveryFileAsItWas) {
    SKIP_WITHOUT_PACKS();
    if (CliIsWindowsBuild()) {
        GTEST_SKIP() << "needs a POSIX file-size limit (RLIMIT_FSIZE), which a Windows program "
                        "does not have";
    }
    PackGames g;
    // Two files are needed, and their order matters: cars/car.bv4 is written before data/city.bl4,
    // so the failure comes when there is already something to undo.
    const std::string pack = g.Make("Two", [](GameFolder& e) {
        e.Edit("cars/car.bv4", 0, 0x11);
        e.Edit("data/city.bl4", 2, 0x11);
    });
    const std::string game = g.Fresh("game");
    const auto before = FolderBytes(game);
    // cars/car.bv4 (33 KiB) is saved; data/city.bl4 (300 KiB) is not.
    const Result r = Cli(g.dir, {"pack", "apply", pack, "--game", game}, 64 * 1024);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "velvane-cli: data/city.bl4: Stream write error (File too large); the files "
                     "already written were put back\n");
    // Compares everything in the folder, so the backup and journal of the save that succeeded must
    // be gone too, not only the game data restored.
    EXPECT_EQ(FolderBytes(game), before);
}

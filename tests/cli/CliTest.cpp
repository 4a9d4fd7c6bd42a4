// velvane-cli as a user runs it: the built binary, its output, exit status and the files it
// leaves. Inputs are PBDF files made by the test-side encoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "CliFixtures.h"
#include "support/ImageFiles.h"
#include "support/PngPixels.h"

using namespace clifix;

// Runs the command-line program against small texture files in folders set up by the tests, and
// checks status, streams and files against bytes worked out in the test process. A test usually
// starts from a Fixture, which holds the encoded file both on disk and in memory, then passes
// arguments to Cli and reads back what changed. Expected images and files come from the fixture's
// own pixels, palettes and encoder, so a fault shared by the program's reader and writer does not
// cancel out. Steps inside one test share a folder and build on each other: an export supplies the
// image for a later import, and a backup left by one save affects the next, so their order
// matters.
TEST(CliInfo, PrintsTheTenReportLines) {
    Fixture f;
    const Result r = Cli(f.dir, {"info", f.file});
    EXPECT_EQ(r.code, 0) << r.err;
    const size_t size = f.Decoded().size();
    std::ostringstream hex;
    hex << std::uppercase << std::hex;
    // The width holds only for the next value inserted, while the fill character and the flags
    // persist. It must therefore be set right before the size is written; the zero fill gives the
    // eight digits that the report prints.
    hex.width(8);
    hex.fill('0');
    hex << size;
    std::string grouped = std::to_string(size);
    // One comma is enough only for sizes of four to six digits, such as 300000 becoming 300,000.
    // The fixture's pixels alone take 2 * 131072 + 32768 = 294912 bytes. A size of seven digits
    // would need a second comma, and one below three digits would make the insert position wrap
    // around.
    grouped.insert(grouped.size() - 3, ",");
    EXPECT_EQ(r.out, "\n  XorKey     : $00004B21\n  BlockLength: $00001000\n  Size       : $" +
                         hex.str() + " (" + grouped +
                         " Bytes)\n\n  Typ: Circuit\n  Ver: 4\n  Ext: '.bl4'\n"
                         "  Key: $00004B21\n  Len: $00001000\n");
}

TEST(CliErrors, MessagesAndExitStatus) {
    Fixture f;
    std::vector<uint8_t> damaged = f.bytes;
    // The block length counts 4-byte words, so with 0x1000 words a block is 16384 bytes and this
    // is byte 32776, eight bytes into the third block. XOR is sure to change the byte, whatever it
    // held, and the first two blocks stay valid, so the check has to reach beyond them.
    damaged[2 * 4 * kFixtureBlockLength + 8] ^= 1; // in the third block
    const std::string bad = f.dir.File("bad file.bl4");
    WriteFile(bad, damaged);
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err; // the start of stderr
    };
    const std::string missing = f.dir.File("missing.bl4");
    // Status 2 stands for a command line that cannot be carried out as written: no command, an
    // unknown one, too few arguments or no usable format. Status 1 stands for a well-formed
    // command that fails on its data. A texture index belongs to the second kind, even -1, because
    // it is judged against the file and is not taken for an option.
    const Case cases[] = {
        {{"info", missing},
         1,
         "velvane-cli: Cannot open file " + missing + " (No such file or directory)\n"},
        {{"info", bad}, 1, "velvane-cli: Checksum error while loading file \"" + bad + "\"\n"},
        {{}, 2, "velvane-cli: "},
        {{"frobnicate"}, 2, "velvane-cli: "},
        {{"info"}, 2, "velvane-cli: "},
        {{"export", f.file, "0", f.dir.File("x.jpg")},
         2,
         "velvane-cli: cannot tell the image format"},
        {{"export", f.file, "0", f.dir.File("x.tga"), "--format", "gif"}, 2, "velvane-cli: "},
        {{"export", f.file, "3", f.dir.File("x.tga")},
         1,
         "velvane-cli: texture index 3 is out of range (3 textures in the file)\n"},
        {{"export", f.file, "-1", f.dir.File("x.tga")}, 1, "velvane-cli: texture index -1"},
    };
    for (const Case& c : cases) {
        const Result r = Cli(f.dir, c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        // Only as many characters as the case gives are compared. The bare program prefix leaves
        // the wording free, while entries that end in a newline fix the whole first line. If
        // stderr is shorter, substr returns what there is and the comparison fails without
        // throwing.
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    // Three of the cases name x.tga as their target: the unknown format and both bad indices. One
    // check after the loop covers them all, since a file made by any of them would still be here.
    EXPECT_FALSE(std::filesystem::exists(f.dir.File("x.tga")));
    // Help and version text is asked for, so it goes to stdout with status 0, unlike the usage
    // errors above, which leave stdout empty.
    const Result help = Cli(f.dir, {"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("export-all"), std::string::npos);
    const Result version = Cli(f.dir, {"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_NE(version.out.find("velvane-cli"), std::string::npos);
}

TEST(CliDump, WritesExactlyTheDecodedContent) {
    Fixture f;
    const std::string out = f.dir.File("city.bl4.dmp");
    EXPECT_EQ(Cli(f.dir, {"dump", f.file, out}).code, 0);
    EXPECT_EQ(ReadFile(out), f.Decoded());
    // A dash as the target sends the content to stdout. The comparison is exact, so a progress or
    // status line printed there would break it.
    const Result toStdout = Cli(f.dir, {"dump", f.file, "-"});
    EXPECT_EQ(toStdout.code, 0);
    // Kept in one vector because both iterators below must belong to the same object, whether or
    // not Decoded returns a new one at each call. Building the string from a range also keeps zero
    // bytes, at which a C string would end.
    const std::vector<uint8_t> decoded = f.Decoded();
    EXPECT_EQ(toStdout.out, std::string(decoded.begin(), decoded.end()));
}

TEST(CliSave, WritesTheSameFileAndKeepsOneBackup) {
    Fixture f;
    const std::string out = f.dir.File("copy.bl4");
    EXPECT_EQ(Cli(f.dir, {"save", f.file, out}).code, 0);
    EXPECT_EQ(ReadFile(out), f.bytes);
    EXPECT_FALSE(std::filesystem::exists(out + ".bak"));
    // Three bytes that no save could produce stand in for an older file, so the backup shows which
    // content it was taken from.
    WriteFile(out, {1, 2, 3});
    EXPECT_EQ(Cli(f.dir, {"save", f.file, out}).code, 0);
    EXPECT_EQ(ReadFile(out + ".bak"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(ReadFile(out), f.bytes);
    // The target now holds a saved file and a backup exists already. If this save renewed the
    // backup, it would hold f.bytes; finding 1, 2, 3 shows that the first backup is kept and the
    // replaced file is not.
    EXPECT_EQ(Cli(f.dir, {"save", f.file, out}).code, 0);
    EXPECT_EQ(ReadFile(out + ".bak"), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(CliSave, RefusesFilesTheWindowWouldNotSave) {
    TempDir dir;
    struct Case {
        std::vector<uint8_t> file;
        const char* what;
    };
    std::vector<uint32_t> words(50, 7);
    // The first word carries the length in bytes of the whole content: 50 words of 4 bytes make
    // 200.
    words[0] = 200;
    // Both files are turned down by save for how they are encoded: the first for having no
    // checksum blocks, the second because its key 0x12345678 is above 0xFFFF, the largest 16-bit
    // value.
    const Case cases[] = {
        {EncodeWords(words, 0x4B21, 0), "no checksum blocks"},
        {EncodePbdf(std::vector<uint8_t>(2000, 1), 0x12345678, 128).bytes, "is not a 16-bit key"},
    };
    for (const Case& c : cases) {
        const std::string in = dir.File("in.bl4");
        WriteFile(in, c.file);
        const std::string out = dir.File("out.bl4");
        // The target exists beforehand with a known byte, so the checks below can tell that a
        // refusal comes before the target is replaced and before a backup is made. It is written
        // anew for each case.
        WriteFile(out, {9});
        const Result r = Cli(dir, {"save", in, out});
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.what), std::string::npos) << r.err;
        EXPECT_EQ(ReadFile(out), (std::vector<uint8_t>{9}));
        EXPECT_FALSE(std::filesystem::exists(out + ".bak"));
    }
}

TEST(CliList, TextAndJson) {
    Fixture f;
    const Result text = Cli(f.dir, {"list", f.file});
    EXPECT_EQ(text.code, 0) << text.err;
    // Right and bottom edges are inclusive: a rectangle over a whole 256-pixel page ends at 255,
    // and ROAD.TGA, ending at 127,63, covers 128 by 64. They are not clipped to the page either,
    // as the 128x128 page still lists 255,255.
    EXPECT_EQ(text.out, "city.bl4.0  256x256 RGB565\n"
                        "    ROAD.TGA  0,0 - 127,63\n"
                        "    sky_top  0,0 - 255,255\n"
                        "city.bl4.1  256x256 RGB565\n"
                        "    WALL.bmp  0,0 - 255,255\n"
                        "city.bl4.2  128x128 RGB565\n"
                        "    BIKE.tga  0,0 - 255,255\n");
    const Result json = Cli(f.dir, {"list", "--json", f.file});
    // Stops the test here on failure, because parsing output that is not JSON would throw and hide
    // the program's own message.
    ASSERT_EQ(json.code, 0) << json.err;
    const nlohmann::json doc = nlohmann::json::parse(json.out);
    // Written a texture at a time, as the whole document indented by 2 would read.
    EXPECT_EQ(json.out, nlohmann::ordered_json::parse(json.out).dump(2) + "\n");
    EXPECT_EQ(doc["file"], f.file);
    EXPECT_EQ(doc["xorKey"], 0x4B21);
    EXPECT_EQ(doc["blockLength"], kFixtureBlockLength);
    EXPECT_EQ(doc["kind"]["typeName"], "Circuit");
    EXPECT_EQ(doc["kind"]["ext"], ".bl4");
    ASSERT_EQ(doc["textures"].size(), 3u);
    EXPECT_EQ(doc["textures"][0]["width"], 256);
    EXPECT_EQ(doc["textures"][0]["pixelForm"], "RGB565");
    EXPECT_EQ(doc["textures"][0]["palData"], 0);
    // The pages lie back to back in the decoded content: 65536 pixels of two bytes put the second
    // 131072 bytes after the first.
    EXPECT_EQ(doc["textures"][1]["pixData"], doc["textures"][0]["pixData"].get<int>() + 2 * 65536);
    EXPECT_EQ(doc["textures"][0]["rects"][0]["name"], "ROAD.TGA");
    EXPECT_EQ(doc["textures"][0]["rects"][0]["right"], 127);
    EXPECT_EQ(doc["textures"][0]["rects"][0]["bottom"], 63);

    // A paletted page, in the words of the text list.
    Fixture paletted(true);
    const Result palettedText = Cli(paletted.dir, {"list", paletted.file});
    const Result palettedJson = Cli(paletted.dir, {"list", "--json", paletted.file});
    ASSERT_EQ(palettedJson.code, 0) << palettedJson.err;
    EXPECT_NE(palettedText.out.find("256x256 paletted"), std::string::npos) << palettedText.out;
    EXPECT_EQ(nlohmann::json::parse(palettedJson.out)["textures"][0]["pixelForm"], "paletted");
}

namespace {
// RGB565 pixels widened to red, green, blue by shifts alone.
std::vector<uint8_t> WidenedRgb(const std::vector<uint8_t>& rgb565) {
    std::vector<uint8_t> rgb;
    // Comparing i + 1 with the size, instead of i with the size less one, keeps an empty input
    // from wrapping around, and a last odd byte is ignored.
    for (size_t i = 0; i + 1 < rgb565.size(); i += 2) {
        // The low byte comes first; the shift binds tighter than the OR. Bytes E0 07 give 0x07E0,
        // which is pure green.
        const unsigned p = rgb565[i] | rgb565[i + 1] << 8;
        // The low bits stay zero and are not filled by repeating the high ones, so 0xFFFF widens
        // to F8 FC F8, not to full white. An export that scaled to 255 would fail the PNG
        // comparison.
        rgb.insert(rgb.end(), {static_cast<uint8_t>((p & 0xF800) >> 8),
                               static_cast<uint8_t>((p & 0x07E0) >> 3),
                               static_cast<uint8_t>((p & 0x001F) << 3)});
    }
    return rgb;
}
} // namespace

TEST(CliExportImport, RoundTripsInEveryFormatAndForm) {
    for (bool paletted : {false, true}) {
        for (const std::string& format : CliImageFormats()) {
            SCOPED_TRACE(format + (paletted ? " paletted" : " direct"));
            // Built anew for each combination, because the import writes the file and leaves a
            // backup, which would otherwise be there already in the next pass.
            Fixture f(paletted);
            const std::string image = f.dir.File("tex." + format);
            const Result exp = Cli(f.dir, {"export", f.file, "1", image});
            ASSERT_EQ(exp.code, 0) << exp.err;
            // The file holds the texture as the layout says, read apart from our readers.
            if (format == "png") {
                // A PNG is compared by its decoded pixels, since the compressed bytes may differ
                // between encoders for the same picture. The other formats are compared byte for
                // byte.
                const PngPixels png = ReadPng(ReadFile(image));
                EXPECT_EQ(png.width, 256);
                EXPECT_EQ(png.height, 256);
                EXPECT_EQ(png.indexed, paletted);
                if (paletted) {
                    EXPECT_EQ(png.indices, f.Pixels(1));
                    EXPECT_EQ(png.palette, f.Palette(1));
                } else {
                    EXPECT_EQ(png.rgb, WidenedRgb(f.Pixels(1)));
                }
            } else {
                EXPECT_EQ(ReadFile(image), f.ImageFile(1, format));
            }
            const Result imp = Cli(f.dir, {"import", f.file, "1", image});
            ASSERT_EQ(imp.code, 0) << format << imp.err;
            EXPECT_EQ(ReadFile(f.file), f.bytes) << format << " paletted " << paletted;
            // Importing the texture's own picture leaves the file as it was, so the equality above
            // would also hold if nothing had been written. The backup is the proof that a save
            // took place.
            EXPECT_EQ(ReadFile(f.file + ".bak"), f.bytes);
        }
    }
}

TEST(CliExportImport, ExportFormatsAndExportAll) {
    Fixture f;
    // --format wins over the name's extension.
    const std::string named = f.dir.File("looks.bmp");
    ASSERT_EQ(Cli(f.dir, {"export", f.file, "0", named, "--format", "TGA"}).code, 0);
    const std::vector<uint8_t> tga = ReadFile(named);
    // An 18-byte header and three bytes for each of 65536 pixels make 196626. The assertion also
    // guards the index into the header below.
    ASSERT_EQ(tga.size(), 18u + 3 * 65536);
    EXPECT_EQ(tga[2], 2); // uncompressed true-colour TGA
    EXPECT_EQ(tga, f.ImageFile(0, "tga"));
    if (CliHasPng()) {
        const std::string png = f.dir.File("x.PNG");
        ASSERT_EQ(Cli(f.dir, {"export", f.file, "0", png}).code, 0);
        // A PNG starts with the byte 0x89 followed by the letters PNG, so the second byte
        // identifies it. The upper-case extension was enough to choose the format.
        EXPECT_EQ(ReadFile(png).at(1), 'P');
    }
    // Neither level of this path is created by the test; export-all has to make both.
    const std::string folder = f.dir.File("out/nested");
    const Result all = Cli(f.dir, {"export-all", f.file, folder, "--format", "bmp"});
    ASSERT_EQ(all.code, 0) << all.err;
    // A bitmap has 54 bytes of headers before its pixels. Rows of 768 and 384 bytes are already
    // multiples of four, so no padding adds to the size.
    EXPECT_EQ(ReadFile(folder + "/city.bl4.0.bmp").size(), 54u + 256 * 256 * 3);
    EXPECT_EQ(ReadFile(folder + "/city.bl4.2.bmp").size(), 54u + 128 * 128 * 3);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ReadFile(folder + "/city.bl4." + std::to_string(i) + ".bmp"),
                  f.ImageFile(i, "bmp"));
    }
    EXPECT_EQ(all.out, folder + "/city.bl4.0.bmp\n" + folder + "/city.bl4.1.bmp\n" + folder +
                           "/city.bl4.2.bmp\n");
}

TEST(CliExportImport, ImportReadsTheFormatOfTheContentWhateverTheName) {
    Fixture f;
    // Texture 1's own picture in each format, each under the names of the other formats and a
    // name without extension: read as its content shows, it changes nothing and is saved.
    for (const std::string& format : CliImageFormats()) {
        const std::string exported = f.dir.File("exported." + format);
        ASSERT_EQ(Cli(f.dir, {"export", f.file, "1", exported}).code, 0);
        for (const std::string& name : {std::string("as.tga"), std::string("as.bmp"),
                                        std::string("as.png"), std::string("noext")}) {
            SCOPED_TRACE(format + " named " + name);
            // The same four names are used again for each format, and without this option the copy
            // would fail from the second format on.
            std::filesystem::copy_file(exported, f.dir.File(name),
                                       std::filesystem::copy_options::overwrite_existing);
            const Result r = Cli(f.dir, {"import", f.file, "1", f.dir.File(name)});
            EXPECT_EQ(r.code, 0) << r.err;
            EXPECT_EQ(ReadFile(f.file), f.bytes);
        }
    }
    // --format still forces one: a bitmap read as TGA is refused, the file unchanged.
    const std::string bitmap = f.dir.File("exported.bmp");
    const Result forced = Cli(f.dir, {"import", f.file, "1", bitmap, "--format", "tga"});
    EXPECT_EQ(forced.code, 1);
    EXPECT_NE(forced.err.find("Unsupported image file"), std::string::npos) << forced.err;
    EXPECT_EQ(ReadFile(f.file), f.bytes);

    // import-all finds the images by their names and reads each as its content shows: a bitmap
    // named .tga comes in.
    std::vector<uint8_t> pixels = f.Pixels(0);
    // Changes the low byte of the first pixel. Going through 24-bit colour loses nothing, as the
    // widened 5 and 6 bits narrow back to the same values, so the exact result can be predicted.
    pixels[0] ^= 0xFF;
    const std::string folder = f.dir.File("images");
    std::filesystem::create_directory(folder);
    WriteFile(folder + "/city.bl4.0.tga", TrueColourBmp(pixels, 256, 256));
    // The folder has an image for texture 0 only. The command still succeeds, and the comparison
    // below shows the other two textures unchanged.
    const Result all = Cli(f.dir, {"import-all", f.file, folder});
    ASSERT_EQ(all.code, 0) << all.err;
    std::vector<uint8_t> changed = f.Decoded();
    std::copy(pixels.begin(), pixels.end(),
              changed.begin() + static_cast<long>(f.textures[0].pixData));
    EXPECT_EQ(ReadFile(f.file), EncodePbdf(changed, kFixtureKey, kFixtureBlockLength).bytes);
}

TEST(CliExportImport, ImportToOutputAndRefusals) {
    Fixture f;
    // A changed image goes into the copy only; the original stays. The bottom-left pixel of
    // texture 0 turns white: the copy is the file encoded with that one word changed.
    std::vector<uint8_t> pixels = f.Pixels(0);
    // Pixels are stored top row first at two bytes each, so row 255 starts at 2 * 255 * 256 =
    // 130560. The spot is in a corner on purpose: an import that turned the picture upside down
    // would whiten the top-left pixel instead.
    const size_t bottomLeft = 2 * 255 * 256;
    pixels[bottomLeft] = 0xFF;
    pixels[bottomLeft + 1] = 0xFF;
    const std::string image = f.dir.File("t.bmp");
    WriteFile(image, TrueColourBmp(pixels, 256, 256));
    const std::string copy = f.dir.File("copy.bl4");
    ASSERT_EQ(Cli(f.dir, {"import", f.file, "0", image, "--output", copy}).code, 0);
    EXPECT_EQ(ReadFile(f.file), f.bytes);
    std::vector<uint8_t> changed = f.Decoded();
    std::copy(pixels.begin(), pixels.end(),
              changed.begin() + static_cast<long>(f.textures[0].pixData));
    EXPECT_EQ(ReadFile(copy), EncodePbdf(changed, kFixtureKey, kFixtureBlockLength).bytes);
    EXPECT_FALSE(std::filesystem::exists(f.file + ".bak"));
    // Refused images change no file.
    struct Case {
        std::string index;
        std::string image;
        std::string format;
        std::string message;
    };
    const std::string small = f.dir.File("small.bmp");
    ASSERT_EQ(Cli(f.dir, {"export", f.file, "2", small}).code, 0); // 128 x 128
    // Each refusal names the image in front of the converter's message.
    std::vector<Case> cases = {
        {"0", small, "",
         "velvane-cli: " + small + ": Unsupported image size (required: 256x256)\n"},
        {"0", image, "tga",
         "velvane-cli: " + image + ": Unsupported image file (required: Uncompressed RGB888)\n"},
        {"0", f.dir.File("none.bmp"), "",
         "velvane-cli: Cannot open file " + f.dir.File("none.bmp") +
             " (No such file or directory)\n"},
    };
    if (CliHasPng()) {
        const std::string pngFile = f.dir.File("t.png");
        ASSERT_EQ(Cli(f.dir, {"export", f.file, "0", pngFile}).code, 0);
        WriteFile(f.dir.File("junk.png"), {1, 2, 3, 4});
        cases.push_back(
            {"2", pngFile, "",
             "velvane-cli: " + pngFile + ": Unsupported image size (required: 128x128)\n"});
        // Its bytes are no PNG's: it is read, and refused, as a TGA.
        cases.push_back({"0", f.dir.File("junk.png"), "",
                         "velvane-cli: " + f.dir.File("junk.png") +
                             ": Image file cut short: it ends before its pixels do\n"});
    }
    for (const Case& c : cases) {
        std::vector<std::string> args = {"import", f.file, c.index, c.image};
        // An empty format means that the option is left out altogether, so the program has to
        // judge the image by its content.
        if (!c.format.empty()) {
            args.insert(args.end(), {"--format", c.format});
        }
        const Result r = Cli(f.dir, args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(ReadFile(f.file), f.bytes);
        // No backup may appear either, so the image has to be checked before saving begins. The
        // cases share one file, and a change made by one would also show in those after it.
        EXPECT_FALSE(std::filesystem::exists(f.file + ".bak"));
    }
}

TEST(CliExportImport, PalettedPngMustBeIndexed) {
    if (!CliHasPng()) {
        GTEST_SKIP() << "this build has no PNG";
    }
    Fixture f(true);
    const std::string rgb = f.dir.File("rgb.png");
    // A second, direct-colour fixture supplies the image, because exporting from the paletted one
    // would give an indexed PNG, which is accepted.
    Fixture direct;
    ASSERT_EQ(Cli(direct.dir, {"export", direct.file, "0", rgb}).code, 0);
    const Result r = Cli(f.dir, {"import", f.file, "0", rgb});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err,
              "velvane-cli: " + rgb +
                  ": Unsupported image file (required: 8-bit indexed PNG); a true-colour image "
                  "comes onto a paletted texture with --remap nearest or --remap dither\n");
    EXPECT_EQ(ReadFile(f.file), f.bytes);
}

// A build without libpng says so, with status 1, whether the format comes from --format or
// from the name, and writes or changes no file.
TEST(CliExportImport, PngRefusedWhereTheBuildHasNone) {
    if (CliHasPng()) {
        GTEST_SKIP() << "this build has PNG";
    }
    Fixture f;
    const std::string image = f.dir.File("t.png");
    // The file exists but holds only the two letters that open a bitmap. The expected message
    // therefore shows that PNG is turned down before the content is judged.
    WriteFile(f.dir.File("t.bmp"), {'B', 'M'});
    const std::vector<std::vector<std::string>> commands = {
        {"export", f.file, "0", image},
        {"export", f.file, "0", f.dir.File("t.tga"), "--format", "png"},
        {"export-all", f.file, f.dir.File("all"), "--format", "PNG"},
        {"import", f.file, "0", f.dir.File("t.bmp"), "--format", "png"},
    };
    for (const auto& args : commands) {
        const Result r = Cli(f.dir, args);
        EXPECT_EQ(r.code, 1) << args[0];
        EXPECT_EQ(r.err, "velvane-cli: PNG is not available in this build\n") << args[0];
        EXPECT_EQ(ReadFile(f.file), f.bytes);
    }
    EXPECT_FALSE(std::filesystem::exists(image));
    EXPECT_FALSE(std::filesystem::exists(f.dir.File("t.tga")));
    EXPECT_FALSE(std::filesystem::exists(f.dir.File("all")));
    EXPECT_FALSE(std::filesystem::exists(f.file + ".bak"));
}

// Names beyond ASCII pass through the command line, the files and the messages unchanged (on
// Windows: the wide command line in, UTF-16 names at the system, UTF-8 out).
TEST(CliNames, NonAsciiNamesInArgumentsFilesAndMessages) {
    // A hex escape takes in every hex digit that follows it. These strings work because the next
    // character is never 0-9 or a-f; a name that breaks this needs its literal split after the
    // escape.
    const std::string name = "Strecke \xC3\xA9t\xC3\xA9 \xE6\x97\xA5.bl4"; // été, 日
    Fixture f(false, name.c_str());
    const Result list = Cli(f.dir, {"list", f.file});
    EXPECT_EQ(list.code, 0) << list.err;
    EXPECT_EQ(list.out.substr(0, name.size() + 3), name + ".0 ");

    const std::string image = f.dir.File("b\xC3\xBChne.bmp"); // bühne
    ASSERT_EQ(Cli(f.dir, {"export", f.file, "0", image}).code, 0);
    const Result imp = Cli(f.dir, {"import", f.file, "0", image});
    EXPECT_EQ(imp.code, 0) << imp.err;
    EXPECT_EQ(ReadFile(f.file), f.bytes);
    EXPECT_EQ(ReadFile(f.file + ".bak"), f.bytes);

    const std::string folder = f.dir.File("sortie \xC3\xA0");
    // No format is given here, and the names checked below show that export-all then writes TGA.
    const Result all = Cli(f.dir, {"export-all", f.file, folder});
    EXPECT_EQ(all.code, 0) << all.err;
    EXPECT_EQ(all.out.substr(0, all.out.find('\n')), folder + "/" + name + ".0.tga");
    EXPECT_EQ(ReadFile(folder + "/" + name + ".2.tga").size(), 18u + 3 * 128 * 128);

    const std::string missing = f.dir.File("manqu\xC3\xA9.bl4");
    const Result r = Cli(f.dir, {"info", missing});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "velvane-cli: Cannot open file " + missing + " (No such file or directory)\n");
}

TEST(CliExportImport, RemapBringsATrueColourImageOntoThePalette) {
    Fixture f(true);
    // The option stands after the file here and before it in the list test; both orders are
    // accepted. The offsets read from this output index straight into the decoded content.
    const auto doc = nlohmann::json::parse(Cli(f.dir, {"list", f.file, "--json"}).out);
    const size_t pal = doc["textures"][0]["palData"].get<size_t>();
    const size_t pix = doc["textures"][0]["pixData"].get<size_t>();
    const std::vector<uint8_t>& content = f.Decoded();
    // The page in true colour, as an editor writes it once a layer has touched it: each pixel
    // its entry's colour, a 24-bit TGA, top row first.
    TgaHeaderFields header;
    header.imageType = 2;
    header.width = header.height = 256;
    header.depth = 24;
    // This bit places the first row at the top. Without it a reader takes the first row as the
    // bottom one, and the page built below would come in upside down.
    header.descriptor = 0x20;
    std::vector<uint8_t> tga = TgaHeader(header);
    for (size_t i = 0; i < 256 * 256; ++i) {
        // Palette entries are three bytes, red first, so a pixel with value 10 has its colour at
        // pal + 30 to pal + 32. TGA stores blue first, hence the reversed order in the next line.
        const uint8_t* colour = &content[pal + 3 * content[pix + i]];
        tga.insert(tga.end(), {colour[2], colour[1], colour[0]});
    }
    const std::string page = f.dir.File("page.tga");
    WriteFile(page, tga);

    const Result refused = Cli(f.dir, {"import", f.file, "0", page});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err, "velvane-cli: " + page +
                               ": Unsupported image file (required: Uncompressed PAL888); a "
                               "true-colour image comes onto a paletted texture with --remap "
                               "nearest or --remap dither\n");

    // The capital letter checks that the method's name is matched without regard to case. Both
    // methods must give the same colours here: each pixel's colour is in the palette, so there is
    // no error for dithering to spread.
    for (const char* method : {"nearest", "Dither"}) {
        SCOPED_TRACE(method);
        const std::string out = f.dir.File(std::string(method) + ".bl3");
        const Result r =
            Cli(f.dir, {"import", f.file, "0", page, "--remap", method, "--output", out});
        ASSERT_EQ(r.code, 0) << r.err;
        const std::string dumped = f.dir.File(std::string(method) + ".dmp");
        ASSERT_EQ(Cli(f.dir, {"dump", out, dumped}).code, 0);
        const std::vector<uint8_t> after = ReadFile(dumped);
        ASSERT_EQ(after.size(), content.size());
        // Every pixel shows the colour it showed; nothing else changed, the palette included.
        for (size_t i = 0; i < content.size(); ++i) {
            if (i < pix || i >= pix + 256 * 256) {
                ASSERT_EQ(after[i], content[i]) << "byte " << i;
                continue;
            }
            for (size_t c = 0; c < 3; ++c) {
                // Colours are compared, not index values, because a palette may hold the same
                // colour twice and the remap may then pick either entry.
                ASSERT_EQ(content[pal + 3 * after[i] + c], content[pal + 3 * content[i] + c])
                    << "pixel " << i - pix;
            }
        }
    }
    EXPECT_EQ(ReadFile(f.file), f.bytes);

    // import-all takes the same answer for the images of its folder.
    const std::string folder = f.dir.File("images");
    std::filesystem::create_directory(folder);
    // The name follows the pattern that export-all writes: the texture file's name, the index, the
    // image extension. import-all pairs image and texture by it.
    const std::string inFolder = folder + "/pal.bl3.0.tga";
    std::filesystem::copy_file(page, inFolder);
    const Result allRefused = Cli(f.dir, {"import-all", f.file, folder});
    EXPECT_EQ(allRefused.code, 1);
    EXPECT_NE(allRefused.err.find(inFolder + ": Unsupported image file"), std::string::npos)
        << allRefused.err;
    const std::string allOut = f.dir.File("all.bl3");
    const Result all =
        Cli(f.dir, {"import-all", f.file, folder, "--remap", "nearest", "--output", allOut});
    EXPECT_EQ(all.code, 0) << all.err;
    EXPECT_EQ(ReadFile(f.file), f.bytes);

    Fixture direct;
    const std::string small = f.dir.File("small.bmp");
    ASSERT_EQ(Cli(direct.dir, {"export", direct.file, "2", small}).code, 0); // 128 x 128
    // Remapping lifts only the demand for a paletted image; the size must still match the texture.
    const Result wrongSize = Cli(f.dir, {"import", f.file, "0", small, "--remap", "nearest"});
    EXPECT_EQ(wrongSize.code, 1);
    EXPECT_EQ(wrongSize.err,
              "velvane-cli: " + small + ": Unsupported image size (required: 256x256)\n");
    // An unknown method is an error in the command line, hence status 2, where a refused image
    // gives 1.
    EXPECT_EQ(Cli(f.dir, {"import", f.file, "0", page, "--remap", "best"}).code, 2);
    EXPECT_EQ(ReadFile(f.file), f.bytes);
}

// Writes the seed corpora of the fuzz targets into FOLDER/<target>/: tiny PBDF files of each
// layout, small texture directories, and small TGA, BMP and PNG files of the shapes the tests
// use. Run by hand (fuzz_make_seeds fuzz/corpus); the files it writes are committed, and
// regression inputs found by fuzzing are added to the same folders beside them.
//
// PBDF files, texture directories and hand-made image headers come from the tests' fixture
// builder (tests/support); whole images from the project's exporters, except the forms those
// never write (RGBA, interlaced and 4-bit PNG), which are written with the PNG library directly.

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/PodUtils.h"
#include "mods/PackManifest.h"
#include "mods/PackWriter.h"
#include "platform/MemoryStream.h"
#include "support/ImageFiles.h"
#include "support/PbdfEncoder.h"
#include "support/StreamBytes.h"
#include "support/TempFiles.h"
#include "support/TextureContent.h"
#include "support/ZipFiles.h"

namespace {

using fixtures::BytesOf;
using fixtures::Put16;
using fixtures::Put32;
using TBytes = fixtures::Bytes;

std::filesystem::path gRoot;

void Seed(const std::string& target, const std::string& name, const TBytes& bytes) {
    const auto folder = gRoot / target;
    std::filesystem::create_directories(folder);
    fixtures::WriteFile((folder / name).string(), bytes);
    std::printf("%-6s %-32s %7zu bytes\n", target.c_str(), name.c_str(), bytes.size());
}

// --- PBDF files ---------------------------------------------------------------------------

TBytes Blocked(size_t blocks, uint32_t length, uint32_t key, uint32_t extraBytes = 0) {
    TBytes file =
        fixtures::EncodeWords(fixtures::PlainWords(blocks, length, 7, extraBytes), key, length);
    for (uint32_t i = 0; i < extraBytes; ++i) {
        file.push_back(static_cast<uint8_t>(0xA0 + i));
    }
    return file;
}

void PbdfSeeds() {
    Seed("pbdf", "empty", {});
    Seed("pbdf", "three-bytes", {1, 2, 3});
    Seed("pbdf", "one-word", fixtures::EncodeWords({4}, 0x4B21, 0));
    std::vector<uint32_t> plain(100, 0x01020304);
    plain[0] = 400;
    Seed("pbdf", "unblocked-100-words", fixtures::EncodeWords(plain, 0x1D82, 0));
    Seed("pbdf", "blocked-3x128", Blocked(3, 128, 0x4B21));
    Seed("pbdf", "chained-3x256", Blocked(3, 256, 0x7A64));
    Seed("pbdf", "blocked-2x128-trailing-5", Blocked(2, 128, 0x4C95, 5));
    // Divisible by the 256-word count but not by the block's 1024 bytes: the last 256 bytes are
    // not a block.
    Seed("pbdf", "blocked-3x256-plus-256", Blocked(3, 256, 0x2E47, 256));
    TBytes laterDamaged = Blocked(3, 128, 0x6E5B);
    laterDamaged[3 * 512 - 1] ^= 0x40;
    Seed("pbdf", "damaged-third-checksum", laterDamaged);
    TBytes firstDamaged = Blocked(2, 128, 0x39C6);
    firstDamaged[511] ^= 0x01;
    Seed("pbdf", "damaged-first-checksum", firstDamaged);
}

// --- Texture directories ------------------------------------------------------------------

using fixtures::Content;
using fixtures::Named;
using fixtures::Rect;

void ScanSeeds() {
    Content two;
    two.Fill(16).Directory({{Rect{"road.tga", 1, 2, 3, 4, 7}, Rect{"line"}}, Named("grass.BMP")});
    Seed("scan", "two-textures", two.Tail().Bytes());

    Content flagged;
    flagged.Directory({Named("a.tga"), Named("b.tga"), Named("c.tga")}, 1);
    flagged.Fill(40).Directory({Named("sky_top")});
    Seed("scan", "flagged-then-unflagged", flagged.Tail().Bytes());

    Content special;
    special.Fill(8).Directory({{Rect{"body.tga", 0, 0, 63, 1023}}, Named("wheel.tga")});
    Seed("scan", "lone-63x1023-rect", special.Tail().Bytes());

    Content highBytes;
    highBytes.Fill(4).Directory({{Rect{"\xE9t\xE9\xFF\x80\xC3\xA9.tga_long_name_without_zero"}}});
    Seed("scan", "names-not-text", highBytes.Tail().Bytes());

    Content dud;
    dud.Fill(4).Header(0).Word(1).Record(Rect{"sky_sky_.tga"});
    dud.Fill(8).Directory({Named("x.bmp")});
    Seed("scan", "empty-directory-first", dud.Tail().Bytes());

    Content negative;
    negative.Header(2).List(Named("n.tga")).Word(0xFFFFFFFF).Tail();
    Seed("scan", "negative-rect-count", negative.Bytes());

    Content runsOut;
    runsOut.Fill(4).Header(2).List(Named("end.tga")).Word(40).Record(Rect{"more"}).Fill(60);
    Seed("scan", "rect-list-past-end", runsOut.Bytes());
}

// --- Images -------------------------------------------------------------------------------

// A texture's pixel bytes with a pattern that compresses well but is not uniform.
TMemoryStream Pattern(int32_t count, int step) {
    TMemoryStream stream;
    stream.SetSize(count);
    for (int32_t i = 0; i < count; ++i) {
        stream.Memory()[i] = static_cast<uint8_t>(i / step * 37 + i % 5);
    }
    stream.SetPosition(0);
    return stream;
}

TBytes ExportRgb565(bool bmp, int32_t side) {
    TMemoryStream pixels = Pattern(side * side * 2, 64);
    TMemoryStream file;
    bmp ? Rgb565ToBmp(pixels, file, side, side) : Rgb565ToTga(pixels, file, side, side);
    return BytesOf(file);
}

// Our PNG export of the pixels (and the palette, when given), read from their start.
TBytes PngOf(TMemoryStream& pixels, TMemoryStream* palette, int32_t side) {
    TMemoryStream file;
    pixels.SetPosition(0);
    if (palette != nullptr) {
        palette->SetPosition(0);
        Pal8ToPng(pixels, *palette, file, side, side);
    } else {
        Rgb565ToPng(pixels, file, side, side);
    }
    return BytesOf(file);
}

TBytes ExportPal8(bool bmp, int32_t side) {
    TMemoryStream pixels = Pattern(side * side, 16);
    TMemoryStream palette = Pattern(768, 3);
    TMemoryStream file;
    bmp ? Pal8ToBmp(pixels, palette, file, side, side)
        : Pal8ToTga(pixels, palette, file, side, side);
    return BytesOf(file);
}

void TgaSeeds() {
    Seed("tga", "rgb-128", ExportRgb565(false, 128));
    Seed("tga", "pal8-128", ExportPal8(false, 128));
    // Top row first, an image ID of 3 bytes, colour-map entries 10 to 29 only.
    TBytes partial = fixtures::TgaHeader({3, 1, 1, 10, 20, 24, 128, 128, 8, 0x20, 0, 0});
    partial.resize(18 + 3 + 20 * 3 + 128 * 128, 0x5A);
    Seed("tga", "pal8-128-partial-map-top-down", partial);
    TBytes header256 = ExportRgb565(false, 256);
    header256.resize(18 + 3 * 256 * 4);
    Seed("tga", "rgb-256-cut-short", header256);
    TBytes huge = header256;
    huge.resize(64);
    Put16(huge, 12, 0xFFFF);
    Put16(huge, 14, 0xFFFF);
    Seed("tga", "rgb-65535-square", huge);
}

void BmpSeeds() {
    Seed("bmp", "rgb-128", ExportRgb565(true, 128));
    Seed("bmp", "pal8-128", ExportPal8(true, 128));
    // 16 colours, top row first, 4 bytes between the colour table and the pixels.
    TBytes sixteen = fixtures::BmpHeaders({"BM", 40, 128, -128, 8, 0, 16, 128 * 128, 16});
    sixteen.resize(14 + 40 + 16 * 4 + 4 + 128 * 128, 0x33);
    Put32(sixteen, 2, static_cast<uint32_t>(sixteen.size()));
    Put32(sixteen, 10, 14 + 40 + 64 + 4);
    Seed("bmp", "pal8-128-16-colours-top-down", sixteen);
    TBytes cut = ExportRgb565(true, 256);
    cut.resize(54 + 768 * 3);
    Seed("bmp", "rgb-256-cut-short", cut);
    TBytes absurd = cut;
    absurd.resize(54 + 16);
    Put32(absurd, 18, 0x80000000u);
    Put32(absurd, 22, 0x80000000u);
    Put32(absurd, 10, 0xFFFFFFFFu);
    Seed("bmp", "int-min-size-huge-offset", absurd);
}

// Writes a PNG with the library itself, for the forms the exporter never writes.
TBytes WritePng(int32_t side, int colorType, int bitDepth, bool interlaced, int paletteCount) {
    TBytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep bytes, png_size_t count) {
            auto* to = static_cast<TBytes*>(png_get_io_ptr(p));
            to->insert(to->end(), bytes, bytes + count);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(side), static_cast<png_uint_32>(side),
                 bitDepth, colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> entries(static_cast<size_t>(paletteCount));
    for (int i = 0; i < paletteCount; ++i) {
        entries[static_cast<size_t>(i)] = {static_cast<png_byte>(i * 16), 0x40,
                                           static_cast<png_byte>(255 - i)};
    }
    if (paletteCount > 0) {
        png_set_PLTE(png, info, entries.data(), paletteCount);
    }
    png_write_info(png, info);
    const int channels = colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                         : colorType == PNG_COLOR_TYPE_RGB     ? 3
                                                               : 1;
    const size_t rowBytes = (static_cast<size_t>(side) * channels * bitDepth + 7) / 8;
    std::vector<TBytes> rows(static_cast<size_t>(side), TBytes(rowBytes));
    std::vector<png_bytep> pointers;
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rowBytes; ++x) {
            rows[y][x] = static_cast<uint8_t>((x / 8 + y / 8) * 17);
        }
        pointers.push_back(rows[y].data());
    }
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

void PngSeeds() {
    TMemoryStream rgb = Pattern(128 * 128 * 2, 64);
    Seed("png", "rgb-128", PngOf(rgb, nullptr, 128));
    TMemoryStream indices = Pattern(256 * 256, 64);
    TMemoryStream palette = Pattern(768, 3);
    Seed("png", "indexed-256", PngOf(indices, &palette, 256));
    Seed("png", "rgba-128-interlaced", WritePng(128, PNG_COLOR_TYPE_RGB_ALPHA, 8, true, 0));
    Seed("png", "indexed-4bit-16-colours-256", WritePng(256, PNG_COLOR_TYPE_PALETTE, 4, false, 16));
    Seed("png", "grey-128", WritePng(128, PNG_COLOR_TYPE_GRAY, 8, false, 0));
}

// --- Whole cycle --------------------------------------------------------------------------

// A PBDF file of blocks of `length` words whose content is `content` (padded with zero words to
// whole blocks, its first word set to the file size as game files have it).
TBytes PbdfOf(const TBytes& content, uint32_t key, uint32_t length) {
    return fixtures::EncodePbdf(content, key, length).bytes;
}

// The cycle input: options (kind row, image format), PBDF length, PBDF file, image file.
TBytes CycleInput(int row, int format, const TBytes& pbdf, const TBytes& image) {
    TBytes input{static_cast<uint8_t>(row | format << 5), 0, 0, 0, 0};
    Put32(input, 1, static_cast<uint32_t>(pbdf.size()));
    input.insert(input.end(), pbdf.begin(), pbdf.end());
    input.insert(input.end(), image.begin(), image.end());
    return input;
}

TBytes WithPixels(Content content, size_t count) {
    TBytes bytes = content.Bytes();
    for (size_t i = 0; i < count; ++i) {
        bytes.push_back(static_cast<uint8_t>(i / 256 * 7 + i % 3));
    }
    return bytes;
}

void CycleSeeds() {
    constexpr int kBl4 = 2;
    constexpr int kBl8 = 4;
    constexpr int kBv4 = 7;
    constexpr int kTga = 0;
    constexpr int kBmp = 1;
    constexpr int kPng = 2;

    // A 128-pixel car texture, imported from an RGB PNG.
    Content car;
    car.Word(0).Directory({Named("car.tga")});
    const TBytes carContent = WithPixels(car, 128 * 128 * 2);
    TMemoryStream rgb = Pattern(128 * 128 * 2, 32);
    Seed("cycle", "bv4-128-png",
         CycleInput(kBv4, kPng, PbdfOf(carContent, 0x4C95, 128), PngOf(rgb, nullptr, 128)));

    // A paletted circuit texture in a chained file, imported from an indexed PNG.
    Content circuit;
    circuit.Word(0).Directory({Named("sky_day")});
    const TBytes circuitContent = WithPixels(circuit, 768 + 256 * 256);
    TMemoryStream indices = Pattern(256 * 256, 64);
    TMemoryStream palette = Pattern(768, 3);
    Seed(
        "cycle", "bl8-chained-pal8-png",
        CycleInput(kBl8, kPng, PbdfOf(circuitContent, 0x7A64, 128), PngOf(indices, &palette, 256)));

    // A hit that yields nothing makes the next directory's textures 128 pixels; the image is a
    // BMP cut short.
    Content second;
    second.Word(0).Header(0).Word(0).Record(Rect{"sky_none"}).Directory({Named("wall.bmp")});
    const TBytes secondContent = WithPixels(second, 128 * 128 * 2);
    TBytes shortBmp = ExportRgb565(true, 128);
    shortBmp.resize(600);
    Seed("cycle", "bl4-second-hit-bmp-short",
         CycleInput(kBl4, kBmp, PbdfOf(secondContent, 0x4B21, 128), shortBmp));

    // An unblocked file whose texture runs past the content; a TGA header only.
    Content past;
    past.Word(0).Directory({Named("far.tga")});
    past.Fill(100);
    TBytes tgaHeader = ExportRgb565(false, 128);
    tgaHeader.resize(18);
    Seed("cycle", "bv4-unblocked-texture-past-end",
         CycleInput(kBv4, kTga, PbdfOf(past.Bytes(), 0x4C95, 0), tgaHeader));
}

// --- mod packs ----------------------------------------------------------------------------

// A pack entry of a texture whose bytes are a plain pattern (so that its PNG stays small).
TTextureBytes PatternTexture(int side, bool paletted) {
    TTextureBytes bytes;
    for (int i = 0; i < side * side * (paletted ? 1 : 2); ++i) {
        const auto b = static_cast<uint8_t>(i / 64);
        bytes.Pixels.WriteBuffer(&b, 1);
    }
    for (int i = 0; paletted && i < 768; ++i) {
        const auto b = static_cast<uint8_t>(i);
        bytes.Palette.WriteBuffer(&b, 1);
    }
    return bytes;
}

TPackEntry PatternEntry(const char* file, uint32_t texture, int side, bool paletted) {
    TPackEntry entry;
    entry.File = file;
    entry.Kind = std::string(file).substr(std::string(file).rfind('.') + 1);
    entry.Texture = texture;
    entry.Signature = {side,
                       side,
                       paletted ? TTextureForm::Paletted : TTextureForm::Rgb565,
                       {"ROAD.TGA", "sky_top"}};
    entry.New = TextureBytesHash(PatternTexture(side, paletted));
    return entry;
}

TPackManifest TwoEntryManifest() {
    TPackManifest manifest;
    manifest.Info = {"Seed", "Fuzz", "Two entries.\nOne of each form."};
    TPackEntry direct = PatternEntry("data/city.bl4", 2, 128, false);
    direct.Image = "textures/data/city.bl4.2.png";
    TPackEntry paletted = PatternEntry("pal.bl3", 0, 256, true);
    paletted.Image = "textures/pal.bl3.0.png";
    manifest.Entries = {direct, paletted};
    return manifest;
}

TBytes Text(const std::string& text) {
    return TBytes(text.begin(), text.end());
}

void ManifestSeeds() {
    const std::string manifest = WritePackManifest(TwoEntryManifest());
    Seed("manifest", "two-entries", Text(manifest));
    std::string dotDot = manifest;
    dotDot.replace(dotDot.find("data/city.bl4\""), 13, "../x/city.bl4");
    Seed("manifest", "dot-dot-path", Text(dotDot));
    Seed("manifest", "cut-short", Text(manifest.substr(0, manifest.size() / 2)));
    Seed("manifest", "deep", Text(std::string(40, '[') + std::string(40, ']')));
    Seed("manifest", "escapes",
         Text("{\"format\":\"velvane-pack\",\"version\":1,"
              "\"name\":\"\\u00e9\\ud83d\\ude00\",\"entries\":[]}"));
}

void PackSeeds() {
    const std::filesystem::path made = gRoot / "pack.zip.tmp";
    TPackWriter writer;
    writer.Add(PatternEntry("data/city.bl4", 2, 128, false), PatternTexture(128, false));
    writer.Add(PatternEntry("pal.bl3", 0, 256, true), PatternTexture(256, true));
    writer.Write(made.string(), {"Seed", "Fuzz", ""});
    const TBytes pack = fixtures::ReadFile(made.string());
    std::filesystem::remove(made);
    Seed("pack", "two-entries", pack);
    std::vector<fixtures::ZipEntry> parts = fixtures::ZipEntries(pack);
    for (fixtures::ZipEntry& part : parts) {
        part.compress = false;
    }
    Seed("pack", "two-entries-stored", fixtures::ZipOf(parts));
    Seed("pack", "no-images", fixtures::ZipOf({parts[0]}));
    Seed("pack", "cut-short",
         TBytes(pack.begin(), pack.begin() + static_cast<long>(pack.size() / 2)));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    gRoot = argv[1];
    PbdfSeeds();
    ScanSeeds();
    TgaSeeds();
    BmpSeeds();
    PngSeeds();
    CycleSeeds();
    ManifestSeeds();
    PackSeeds();
    return 0;
}

// Paletted textures to and from colour-mapped TGA and 8-bit BMP files: exact file bytes,
// palette byte order and placement, row order, every refusal and its message, destinations
// left alone by every failed import, and round trips. Input files are built here by hand.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "imaging/PodUtils.h"
#include "platform/MemoryStream.h"
#include "platform/StreamErrors.h"
#include "support/ImageFiles.h"
#include "support/StreamBytes.h"

namespace {

using namespace fixtures;

// A texture palette (red, green, blue) whose entries all differ in every channel order.
Bytes TexturePalette() {
    // Entry 1 is (1, 254, 10). Blue wraps at 256: for entry 255 it is 1788, stored as 252.
    Bytes p(768);
    for (int i = 0; i < 256; ++i) {
        p[3 * i + 0] = static_cast<uint8_t>(i);
        p[3 * i + 1] = static_cast<uint8_t>(255 - i);
        p[3 * i + 2] = static_cast<uint8_t>(i * 7 + 3);
    }
    return p;
}

// The palette's entry as red, green, blue.
Bytes Entry(const Bytes& palette, int index) {
    // The index must lie from 0 to 255, as nothing here checks it against the palette's 768 bytes.
    return Bytes(palette.begin() + 3 * index, palette.begin() + 3 * index + 3);
}

// One byte a pixel; the product is computed in 32 bits, which is ample for the sizes used here, at
// most 256 x 256.
Bytes RandomIndices(int32_t width, int32_t height, unsigned seed) {
    return RandomBytes(static_cast<size_t>(width * height), seed);
}

// A colour-mapped TGA file; every field defaults to the accepted form. The colour map holds
// colorMapLength entries of blue, green, red: entry k is (k + 1, 100 + k, 200 - k).
struct TgaFile : TgaHeaderFields {
    Bytes id;
    // Two rows of two in file order. With the default descriptor the bottom row comes first, so
    // they import as 2, 3, 0, 1.
    Bytes pixels = {0, 1, 2, 3};

    // Image type 1 is the uncompressed colour-mapped form; the default file is 18 + 4 * 3 + 4 = 34
    // bytes long.
    TgaFile() {
        colorMapType = 1;
        imageType = 1;
        colorMapLength = 4;
        colorMapEntrySize = 24;
        width = 2;
        height = 2;
        depth = 8;
    }

    // Works on a copy of the header fields, so the ID length follows id however late a test sets
    // it.
    Bytes Build() const {
        TgaHeaderFields header = *this;
        header.idLength = static_cast<uint8_t>(id.size());
        Bytes b = TgaHeader(header);
        b.insert(b.end(), id.begin(), id.end());
        // A map is laid out for 24-bit entries only. With another entry size the pixels follow the
        // header directly, which is enough for files refused by their header.
        for (int k = 0; k < colorMapLength && colorMapEntrySize == 24; ++k) {
            b.insert(b.end(), {static_cast<uint8_t>(k + 1), static_cast<uint8_t>(100 + k),
                               static_cast<uint8_t>(200 - k)});
        }
        b.insert(b.end(), pixels.begin(), pixels.end());
        return b;
    }

    // The texture palette entry (red, green, blue) that file entry k becomes.
    static Bytes Imported(int k) {
        // The same bytes as in the file, reversed: entry 0 is stored as 1, 100, 200 and becomes
        // (200, 100, 1). k counts from the file's first entry, not from palette index 0.
        return {static_cast<uint8_t>(200 - k), static_cast<uint8_t>(100 + k),
                static_cast<uint8_t>(k + 1)};
    }
};

// An 8-bit BMP file; every field defaults to the accepted form. The colour table holds
// colorCount entries of blue, green, red, reserved: entry k is (k + 1, 100 + k, 200 - k, 77).
// bfOffBits is the real pixel offset unless offBits is set.
struct BmpFile : BmpHeaderFields {
    // The number of entries laid out, kept apart from clrUsed, the number the header claims, so
    // that a test can make the two differ.
    int colorCount = 4;
    Bytes gap;                                         // after the colour table
    Bytes rows = {0, 1, 0xEE, 0xEE, 2, 3, 0xEE, 0xEE}; // padded to 4, bottom row first
    // Negative stands for "not set", which leaves 0 usable as an offset to claim.
    int64_t offBits = -1;

    BmpFile() {
        width = 2;
        height = 2;
        bitCount = 8;
        clrUsed = 4;
    }

    // The two sizes that depend on the content are patched in as soon as they are known. By
    // default the pixels start at 54 + 4 * 4 = 70 and the file ends at 78.
    Bytes Build() const {
        // Only a plausible longer header is laid out; a huge biSize stays a bare claim.
        const size_t infoSize = biSize > 40 && biSize <= 1024 ? biSize : 40;
        Bytes b = BmpHeaders(*this, infoSize, 0xDD);
        for (int k = 0; k < colorCount; ++k) {
            // The reserved byte is 77 rather than 0, so an importer that took it for a colour
            // would give a wrong palette.
            b.insert(b.end(), {static_cast<uint8_t>(k + 1), static_cast<uint8_t>(100 + k),
                               static_cast<uint8_t>(200 - k), 77});
        }
        b.insert(b.end(), gap.begin(), gap.end());
        // Must come after the table and the gap and before the rows, while the length of b is
        // still the pixel offset.
        Put32(b, 10,
              offBits >= 0 ? static_cast<uint32_t>(offBits) : static_cast<uint32_t>(b.size()));
        b.insert(b.end(), rows.begin(), rows.end());
        Put32(b, 2, static_cast<uint32_t>(b.size()));
        return b;
    }
};

using Importer = void (*)(TStream&, TStream&, TStream&, int32_t, int32_t);
using Exporter = void (*)(TStream&, TStream&, TStream&, int32_t, int32_t);

struct Imported {
    Bytes pixels;
    Bytes palette;
};

// Both destinations start empty, so what is returned is what the importer wrote. The source comes
// first here, while exporters take the destination last.
Imported Import(Importer importer, const Bytes& file, int32_t width, int32_t height) {
    auto source = StreamOf(file);
    TMemoryStream pixels;
    TMemoryStream palette;
    importer(source, pixels, palette, width, height);
    return {BytesOf(pixels), BytesOf(palette)};
}

// An exporter reads pixels and palette from separate streams. A throw passes through to the
// caller, which the tests of short sources rely on.
Bytes Export(Exporter exporter, const Bytes& indices, const Bytes& palette, int32_t width,
             int32_t height) {
    auto pixelSource = StreamOf(indices);
    auto paletteSource = StreamOf(palette);
    TMemoryStream file;
    exporter(pixelSource, paletteSource, file, width, height);
    return BytesOf(file);
}

// Runs an import that must fail; both destinations must keep what they held.
std::string ImportError(Importer importer, const Bytes& file, int32_t width, int32_t height) {
    auto source = StreamOf(file);
    TMemoryStream pixels;
    TMemoryStream palette;
    // With bytes already in the streams, clearing them shows up as well as writing to them; empty
    // streams would show the writing alone.
    pixels.WriteBuffer("old", 3);
    palette.WriteBuffer("old", 3);
    const auto message = ErrorOf([&] { importer(source, pixels, palette, width, height); });
    EXPECT_EQ(BytesOf(pixels), Bytes({'o', 'l', 'd'})) << "a failed import wrote pixels";
    EXPECT_EQ(BytesOf(palette), Bytes({'o', 'l', 'd'})) << "a failed import wrote a palette";
    return message;
}

// The refusals of a wrong form, for TGA with three bytes a palette entry and for BMP with four. A
// wrong size has a message of its own.
const std::string RefusedPal888 = "Unsupported image file (required: Uncompressed PAL888)";
const std::string RefusedPal8888 = "Unsupported image file (required: Uncompressed PAL8888)";

} // namespace

TEST(Pal8Export, Tga2x2IsHeaderColourMapThenRowsFromTheLast) {
    const Bytes palette = TexturePalette();
    const Bytes file = Export(Pal8ToTga, {10, 11, 20, 21}, palette, 2, 2);
    // 18 bytes of header, 256 * 3 of colour map and 2 * 2 of pixels, without row padding.
    ASSERT_EQ(file.size(), 790u);
    // Map type 1, image type 1, first entry 0, length 0, 1 (256, low byte first), 24-bit entries,
    // origin 0, 2 x 2, 8 bits a pixel. Descriptor 0 means the bottom row comes first.
    const Bytes header = {0, 1, 1, 0, 0, 0, 1, 24, 0, 0, 0, 0, 2, 0, 2, 0, 8, 0};
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 18), header);
    for (int i : {0, 1, 128, 255}) {
        SCOPED_TRACE(i);
        const Bytes rgb = Entry(palette, i);
        EXPECT_EQ(Bytes(file.begin() + 18 + 3 * i, file.begin() + 21 + 3 * i),
                  Bytes({rgb[2], rgb[1], rgb[0]}));
    }
    // The map ends at 18 + 768 = 786. The top row 10, 11 is written last.
    EXPECT_EQ(Bytes(file.begin() + 786, file.end()), Bytes({20, 21, 10, 11}));
}

TEST(Pal8Export, Bmp2x2IsHeadersColourTableThenPaddedRowsFromTheLast) {
    const Bytes palette = TexturePalette();
    const Bytes file = Export(Pal8ToBmp, {10, 11, 20, 21}, palette, 2, 2);
    // 54 bytes of headers, 256 * 4 of colour table and two rows padded to 4 bytes.
    ASSERT_EQ(file.size(), 1086u);
    // Fields not set below must be zero in the file, among them the compression at 30 and the
    // resolution at 38 and 42.
    Bytes headers(54, 0);
    headers[0] = 'B';
    headers[1] = 'M';
    Put32(headers, 2, 1086);
    Put32(headers, 10, 1078);
    Put32(headers, 14, 40);
    Put32(headers, 18, 2);
    Put32(headers, 22, 2);
    Put16(headers, 26, 1);
    Put16(headers, 28, 8);
    // The size of the pixel data with padding: 2 rows of 4 bytes, not the 4 pixels alone.
    Put32(headers, 34, 8);
    Put32(headers, 46, 256);
    Put32(headers, 50, 256);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 54), headers);
    for (int i : {0, 1, 128, 255}) {
        SCOPED_TRACE(i);
        const Bytes rgb = Entry(palette, i);
        // Blue, green, red, then a reserved byte that has to be zero.
        EXPECT_EQ(Bytes(file.begin() + 54 + 4 * i, file.begin() + 58 + 4 * i),
                  Bytes({rgb[2], rgb[1], rgb[0], 0}));
    }
    EXPECT_EQ(Bytes(file.begin() + 1078, file.end()), Bytes({20, 21, 0, 0, 10, 11, 0, 0}));
}

TEST(Pal8Export, BmpRowsArePaddedWithZerosToFourBytes) {
    struct Case {
        int32_t width;
        int32_t stride;
    };
    // Strides are widths rounded up to a multiple of 4. Width 4 checks that no padding is added
    // where none is needed, and 5 that a second group is begun.
    for (const Case c : {Case{1, 4}, Case{3, 4}, Case{4, 4}, Case{5, 8}}) {
        SCOPED_TRACE(c.width);
        const int32_t height = 3;
        const Bytes file = Export(Pal8ToBmp, Bytes(static_cast<size_t>(c.width * height), 0xAB),
                                  TexturePalette(), c.width, height);
        ASSERT_EQ(file.size(), static_cast<size_t>(1078 + height * c.stride));
        EXPECT_EQ(Get32(file, 2), static_cast<uint32_t>(1078 + height * c.stride));
        EXPECT_EQ(Get32(file, 34), static_cast<uint32_t>(height * c.stride));
        for (int32_t i = 0; i < height * c.stride; ++i) {
            // The place within a row decides: with width 5 and stride 8, bytes 0 to 4 are pixels
            // and 5 to 7 padding. The pixels are 0xAB, so a zero can only be padding.
            EXPECT_EQ(file[1078 + i], i % c.stride < c.width ? 0xAB : 0) << i;
        }
    }
}

TEST(Pal8Convert, ExportThenImportGivesTheSamePixelsAndPalette) {
    struct Format {
        const char* name;
        Exporter exporter;
        Importer importer;
    };
    const Format formats[] = {{"TGA", Pal8ToTga, TgaToPal8}, {"BMP", Pal8ToBmp, BmpToPal8}};
    // Widths such as 1, 3, 5 and 7 need padding in a BMP, and sizes such as 128 x 64 and 64 x 128
    // would show width and height being swapped.
    const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {3, 2},    {5, 7},    {1, 5},
                                                 {7, 1}, {128, 64}, {64, 128}, {256, 256}};
    const Bytes palette = TexturePalette();
    for (const auto& format : formats) {
        for (const auto& [width, height] : sizes) {
            SCOPED_TRACE(testing::Message() << format.name << " " << width << "x" << height);
            // Random indices make rows differ, so a row order that import does not undo is
            // noticed.
            const Bytes indices =
                RandomIndices(width, height, static_cast<unsigned>(width + height));
            const Bytes file = Export(format.exporter, indices, palette, width, height);
            const auto back = Import(format.importer, file, width, height);
            EXPECT_EQ(back.pixels, indices);
            EXPECT_EQ(back.palette, palette);
        }
    }
}

TEST(Pal8Import, TgaEntriesKeepTheirColourMapIndex) {
    struct Case {
        uint16_t first, length;
    };
    // The map may start anywhere as long as it ends by entry 255: 10 + 20 fills entries 10 to 29,
    // and 255 + 1 just the last one.
    for (const Case c : {Case{10, 20}, Case{255, 1}, Case{0, 256}, Case{0, 1}}) {
        SCOPED_TRACE(testing::Message() << c.first << "+" << c.length);
        TgaFile tga;
        tga.colorMapFirst = c.first;
        tga.colorMapLength = c.length;
        const auto back = Import(TgaToPal8, tga.Build(), 2, 2);
        ASSERT_EQ(back.palette.size(), 768u);
        for (int i = 0; i < 256; ++i) {
            // Palette entry 10 of the first case is the file's entry 0, hence the subtraction
            // below. Entries the file does not give must be black.
            const bool fromFile = i >= c.first && i < c.first + c.length;
            EXPECT_EQ(Entry(back.palette, i),
                      fromFile ? TgaFile::Imported(i - c.first) : Bytes(3, 0))
                << i;
        }
        EXPECT_EQ(back.pixels, Bytes({2, 3, 0, 1})); // indices unchanged, bottom row first
    }
}

TEST(Pal8Import, TgaDescriptorDecidesRowOrderAndImageIdIsSkipped) {
    TgaFile tga;
    // Bit 0x20 says that the top row comes first, so the rows are kept as stored.
    tga.descriptor = 0x20;
    EXPECT_EQ(Import(TgaToPal8, tga.Build(), 2, 2).pixels, Bytes({0, 1, 2, 3}));
    tga.descriptor = 0x00;
    // The ID lies between header and colour map. If its 5 bytes were not skipped, palette entry 0
    // would be made of them.
    tga.id = {9, 9, 9, 9, 9};
    const auto back = Import(TgaToPal8, tga.Build(), 2, 2);
    EXPECT_EQ(back.pixels, Bytes({2, 3, 0, 1}));
    EXPECT_EQ(Entry(back.palette, 0), TgaFile::Imported(0));
}

TEST(Pal8Import, TgaOtherFormsAreRefused) {
    // Each change but the last breaks one rule of the form, such as a map running to 200 + 100 =
    // 300. The last is wrong in form and in size, and the form must be what is reported.
    const std::vector<std::pair<const char*, std::function<void(TgaFile&)>>> cases = {
        {"no colour map", [](TgaFile& t) { t.colorMapType = 0; }},
        {"true-colour", [](TgaFile& t) { t.imageType = 2; }},
        {"run-length encoded", [](TgaFile& t) { t.imageType = 9; }},
        {"first entry 256", [](TgaFile& t) { t.colorMapFirst = 256, t.colorMapLength = 1; }},
        {"map past entry 255", [](TgaFile& t) { t.colorMapFirst = 200, t.colorMapLength = 100; }},
        {"map length 0", [](TgaFile& t) { t.colorMapLength = 0; }},
        {"map length 257", [](TgaFile& t) { t.colorMapLength = 257; }},
        {"32-bit entries", [](TgaFile& t) { t.colorMapEntrySize = 32; }},
        {"16-bit entries", [](TgaFile& t) { t.colorMapEntrySize = 16; }},
        {"15-bit entries", [](TgaFile& t) { t.colorMapEntrySize = 15; }},
        {"16-bit pixels", [](TgaFile& t) { t.depth = 16; }},
        {"attribute bits", [](TgaFile& t) { t.descriptor = 0x08; }},
        {"right to left", [](TgaFile& t) { t.descriptor = 0x10; }},
        {"wrong form and size", [](TgaFile& t) { t.imageType = 9, t.width = 3; }},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        TgaFile tga;
        change(tga);
        EXPECT_EQ(ImportError(TgaToPal8, tga.Build(), 2, 2), RefusedPal888);
    }
}

TEST(Pal8Import, BmpColourTableFillsTheFirstEntriesAndOffsetFindsThePixels) {
    BmpFile bmp;
    // The header's claim and the entries laid out are set together; 16 entries end the table at 54
    // + 64 = 118.
    bmp.clrUsed = bmp.colorCount = 16;
    bmp.gap = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC}; // bfOffBits 123: 5 bytes past the table's end
    bmp.rows = {200, 15, 0xEE, 0xEE, 0, 1, 0xEE, 0xEE};
    const auto back = Import(BmpToPal8, bmp.Build(), 2, 2);
    ASSERT_EQ(back.palette.size(), 768u);
    for (int i = 0; i < 256; ++i) {
        // The BMP table is filled by the same formula as the TGA map, so the TGA helper gives the
        // expected colours here too.
        EXPECT_EQ(Entry(back.palette, i), i < 16 ? TgaFile::Imported(i) : Bytes(3, 0)) << i;
    }
    // Index 200 lies past the file's colours: it stays and refers to a black entry.
    EXPECT_EQ(back.pixels, Bytes({0, 1, 200, 15}));
}

// A colour count of 0 is the format's "all 256 colours", as most programs write it.
TEST(Pal8Import, BmpColourCountZeroReadsAWholeTable) {
    BmpFile bmp;
    bmp.clrUsed = 0;
    // The table really holds 256 entries, so a reader that took the 0 literally would leave the
    // palette black.
    bmp.colorCount = 256;
    // Indices 200 and 255 now refer to colours from the file, unlike in the test above.
    bmp.rows = {200, 255, 0xEE, 0xEE, 0, 1, 0xEE, 0xEE};
    const auto back = Import(BmpToPal8, bmp.Build(), 2, 2);
    ASSERT_EQ(back.palette.size(), 768u);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(Entry(back.palette, i), TgaFile::Imported(i)) << i;
    }
    EXPECT_EQ(back.pixels, Bytes({0, 1, 200, 255}));
}

TEST(Pal8Import, BmpWithLongerInformationHeaderReadsItsColourTableAfterIt) {
    // The table starts at 14 + biSize, which is 54, 66, 122 and 138 here. A reader that assumed 54
    // would take header bytes for colours.
    for (uint32_t biSize : {40u, 52u, 108u, 124u}) {
        SCOPED_TRACE(biSize);
        BmpFile bmp;
        bmp.biSize = biSize;
        bmp.gap = {0xCC, 0xCC};
        const auto back = Import(BmpToPal8, bmp.Build(), 2, 2);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Entry(back.palette, i), TgaFile::Imported(i)) << i;
        }
        // The file gives four colours, so the 0xCC bytes of the gap must not turn up as a fifth.
        EXPECT_EQ(Entry(back.palette, 4), Bytes(3, 0));
        EXPECT_EQ(back.pixels, Bytes({2, 3, 0, 1}));
    }
}

TEST(Pal8Import, BmpOffsetInsideTheColourTableSkipsNothing) {
    BmpFile bmp;
    // 54 is where the table begins, before the point at 70 that the reader has reached after it.
    // The pixels are then taken from right behind the table.
    bmp.offBits = 54;
    EXPECT_EQ(Import(BmpToPal8, bmp.Build(), 2, 2).pixels, Bytes({2, 3, 0, 1}));
}

TEST(Pal8Import, BmpRowOrderFollowsTheSignOfTheHeight) {
    BmpFile bmp;
    // A negative height marks a BMP stored top row first; the size asked for is still 2 x 2.
    bmp.height = -2;
    EXPECT_EQ(Import(BmpToPal8, bmp.Build(), 2, 2).pixels, Bytes({0, 1, 2, 3}));
}

TEST(Pal8Import, BmpOtherFormsAreRefused) {
    struct Case {
        const char* name;
        std::function<void(BmpFile&)> change;
        std::string message;
    };
    // The messages show the order of the checks: with compression and width both wrong the form is
    // reported. The height of -3 is refused for its magnitude, as the sign only tells the row
    // order.
    const std::vector<Case> cases = {
        {"not BM", [](BmpFile& b) { b.type = "BA"; },
         "Unsupported image file (required: Windows Bitmap)"},
        {"257 colours", [](BmpFile& b) { b.clrUsed = 257; }, RefusedPal8888},
        {"4-bit", [](BmpFile& b) { b.bitCount = 4; }, RefusedPal8888},
        {"24-bit", [](BmpFile& b) { b.bitCount = 24; }, RefusedPal8888},
        {"run-length encoded", [](BmpFile& b) { b.compression = 1; }, RefusedPal8888},
        {"wrong form and size", [](BmpFile& b) { b.compression = 1, b.width = 3; }, RefusedPal8888},
        {"another width", [](BmpFile& b) { b.width = 3; },
         "Unsupported image size (required: 2x2)"},
        {"another height", [](BmpFile& b) { b.height = -3; },
         "Unsupported image size (required: 2x2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BmpFile bmp;
        c.change(bmp);
        EXPECT_EQ(ImportError(BmpToPal8, bmp.Build(), 2, 2), c.message);
    }
    // The file still holds just four pixels, so getting the size message and not a read error
    // shows that the header is judged before pixels are read.
    TgaFile tga;
    tga.width = 128;
    tga.height = 64;
    EXPECT_EQ(ImportError(TgaToPal8, tga.Build(), 256, 256),
              "Unsupported image size (required: 256x256)");
}

TEST(Pal8Import, ShortFileRaisesReadErrorAndLeavesBothDestinations) {
    // Cut to 20 bytes, this ends two bytes into the colour map, which starts at 18.
    const Bytes tga = TgaFile().Build();
    BmpFile bmpGap;
    // The whole file is 78 bytes, so the claimed offset lies far past its end.
    bmpGap.offBits = 4000;
    BmpFile bmpLong;
    bmpLong.biSize = 0xFFFFFFF0; // its colour table would lie far past the end
    const Bytes bmp = BmpFile().Build();
    struct Case {
        const char* name;
        Importer importer;
        Bytes file;
    };
    // The BMP cut at 60 ends six bytes into its colour table. The one lacking its last byte still
    // has its four pixels, yet it is refused: the padding of the final row must be there too.
    const std::vector<Case> cases = {
        {"TGA inside the colour map", TgaToPal8, Bytes(tga.begin(), tga.begin() + 20)},
        {"TGA one pixel short", TgaToPal8, Bytes(tga.begin(), tga.end() - 1)},
        {"BMP inside the colour table", BmpToPal8, Bytes(bmp.begin(), bmp.begin() + 60)},
        {"BMP last padding missing", BmpToPal8, Bytes(bmp.begin(), bmp.end() - 1)},
        {"BMP offset past the end", BmpToPal8, bmpGap.Build()},
        {"BMP huge information header", BmpToPal8, bmpLong.Build()},
        {"BMP file header only", BmpToPal8, Bytes(bmp.begin(), bmp.begin() + 14)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImportError(c.importer, c.file, 2, 2), "Stream read error");
    }
}

TEST(Pal8Export, ShortSourcesRaiseReadError) {
    for (Exporter exporter : {Pal8ToTga, Pal8ToBmp}) {
        // The palette is one byte short of 768 here, and in the check below the pixels are one
        // short of 4.
        EXPECT_EQ(ErrorOf([&] { Export(exporter, Bytes(4, 1), Bytes(767, 0), 2, 2); }),
                  "Stream read error");
        EXPECT_EQ(ErrorOf([&] { Export(exporter, Bytes(3, 1), TexturePalette(), 2, 2); }),
                  "Stream read error");
    }
}

TEST(Pal8Convert, ImpossibleSizesAreRefused) {
    struct Case {
        int32_t width, height;
        bool tgaOnly; // sizes a BMP can hold but a TGA's 16-bit fields cannot
    };
    // Besides zero and negative sizes these are values that 32-bit arithmetic cannot handle:
    // INT32_MIN has no positive counterpart, 65536 * 65536 is 2^32, and INT32_MAX cannot be
    // rounded up to a multiple of 4. 65536 is one more than a 16-bit field holds.
    const Case cases[] = {{0, 2, false},         {2, -2, false},        {INT32_MIN, 1, false},
                          {65536, 65536, false}, {INT32_MAX, 1, false}, {65536, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // The message repeats the size as asked for, sign included.
        const std::string message = "Unsupported image size (required: " + std::to_string(c.width) +
                                    "x" + std::to_string(c.height) + ")";
        for (Exporter exporter : {Pal8ToTga, Pal8ToBmp}) {
            if (c.tgaOnly && exporter == Pal8ToBmp) {
                continue;
            }
            auto pixels = StreamOf(Bytes(16, 0));
            auto palette = StreamOf(TexturePalette());
            TMemoryStream file;
            EXPECT_EQ(ErrorOf([&] { exporter(pixels, palette, file, c.width, c.height); }),
                      message);
            // The size is refused before any stream is touched: nothing has been written and the
            // palette is still at its start.
            EXPECT_EQ(file.Size(), 0);
            EXPECT_EQ(palette.GetPosition(), 0);
        }
        if (!c.tgaOnly) {
            BmpFile bmp;
            // The header claims the very size that is asked for, so the refusal cannot come from
            // the two differing. 65536 x 1 is left out because a BMP can hold it.
            bmp.width = c.width;
            bmp.height = c.height;
            EXPECT_EQ(ImportError(BmpToPal8, bmp.Build(), c.width, c.height), message);
        }
    }
}

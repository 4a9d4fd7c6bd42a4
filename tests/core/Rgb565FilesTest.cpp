// Direct-colour textures to and from 24-bit TGA and BMP files: exact file bytes, channel
// widening and narrowing, row order, every refusal and its message, and round trips.
// Input files are built here byte by byte, never with the converters' own header code.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "imaging/PodUtils.h"
#include "imaging/Rgb565Pixels.h"
#include "platform/CpuFeatures.h"
#include "platform/MemoryStream.h"
#include "platform/StreamErrors.h"
#include "support/ImageFiles.h"
#include "support/StreamBytes.h"

namespace {

using namespace fixtures;

// Two bytes a pixel. The product is formed in 32 bits before the cast, so the sizes must stay
// moderate; 256 x 256 gives 131072.
Bytes RandomTexture(int32_t width, int32_t height, unsigned seed) {
    return RandomBytes(static_cast<size_t>(2 * width * height), seed);
}

// A true-colour TGA file; every field defaults to the accepted form.
struct TgaFile : TgaHeaderFields {
    Bytes id;
    Bytes pixels; // blue, green, red, as stored

    // The default size of 1 x 2 is the smallest that can show row order, and it matches the size
    // most import tests ask for.
    TgaFile() {
        imageType = 2;
        width = 1;
        height = 2;
        depth = 24;
    }

    Bytes Build() const {
        // Copies only the header part, so Build can fill in the id length without changing the
        // object. A test may therefore alter a field and build again.
        TgaHeaderFields header = *this;
        // The length field is one byte, so an id can have at most 255 bytes.
        header.idLength = static_cast<uint8_t>(id.size());
        Bytes b = TgaHeader(header);
        b.insert(b.end(), id.begin(), id.end());
        b.insert(b.end(), pixels.begin(), pixels.end());
        return b;
    }
};

// A 24-bit BMP file; every field defaults to the accepted form. bfOffBits is the real pixel
// offset unless offBits is set.
struct BmpFile : BmpHeaderFields {
    Bytes gap; // between the 40-byte information header and the pixels
    Bytes rows;
    // A negative value means that the offset is to be computed. The type is wider than the 32-bit
    // field so that -1 stays distinct from each offset a file can carry.
    int64_t offBits = -1;

    BmpFile() {
        width = 1;
        height = 2;
        bitCount = 24;
    }

    Bytes Build() const {
        Bytes b = BmpHeaders(*this);
        const uint32_t off = offBits >= 0 ? static_cast<uint32_t>(offBits) : 54 + gap.size();
        // The file size counts the bytes really appended, even when offBits claims another pixel
        // position. With the two padded rows and no gap it is 54 + 8 = 62.
        Put32(b, 2, static_cast<uint32_t>(54 + gap.size() + rows.size()));
        Put32(b, 10, off);
        b.insert(b.end(), gap.begin(), gap.end());
        b.insert(b.end(), rows.begin(), rows.end());
        return b;
    }
};

// Two stored pixels (blue, green, red) that narrow to different words: A to 0x0821, B to 0xF800.
const Bytes PixelA = {8, 4, 8};
const Bytes PixelB = {0, 0, 255};
// For A, red 8 >> 3 = 1 goes to bit 11, green 4 >> 2 = 1 to bit 5 and blue 8 >> 3 = 1 to bit 0,
// which makes 0x0821. For B, red 255 >> 3 = 31 fills the top five bits.
constexpr uint16_t WordA = 0x0821;
constexpr uint16_t WordB = 0xF800;

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// A 1 x 2 BMP with its rows padded to 4 bytes: first stored row A, then B.
Bytes PaddedRowsAB() {
    // Each row has three pixel bytes and one zero, since a BMP row takes a multiple of four bytes.
    return Concat({PixelA, {0}, PixelB, {0}});
}

using Importer = void (*)(TStream&, TStream&, int32_t, int32_t);
using Exporter = void (*)(TStream&, TStream&, int32_t, int32_t);

// Width and height are the size of the texture to be filled, passed apart from the file so that a
// test can make the two disagree. The result is everything the importer wrote.
Bytes Import(Importer importer, const Bytes& file, int32_t width, int32_t height) {
    auto source = StreamOf(file);
    TMemoryStream pixels;
    importer(source, pixels, width, height);
    return BytesOf(pixels);
}

// Runs an importer that must refuse or fail, and checks that it wrote nothing.
std::string ImportError(Importer importer, const Bytes& file, int32_t width, int32_t height) {
    auto source = StreamOf(file);
    TMemoryStream pixels;
    const auto message = ErrorOf([&] { importer(source, pixels, width, height); });
    // An ASSERT cannot be used here, because it returns without a value and this function returns
    // a string.
    EXPECT_EQ(pixels.Size(), 0) << "a failed import wrote to its destination";
    return message;
}

const std::string RefusedRgb888 = "Unsupported image file (required: Uncompressed RGB888)";

} // namespace

TEST(Rgb565Export, Tga2x2IsHeaderThenRowsFromTheLast) {
    auto source = StreamOf(Rgb565Bytes({0xF800, 0x07E0, 0x001F, 0xFFFF}));
    TMemoryStream file;
    Rgb565ToTga(source, file, 2, 2);
    // The image type is 2, width and height are 2 and the depth is 24. The descriptor is 0, which
    // means bottom row first, so the second texture row comes before the first. TGA rows have no
    // padding: 18 + 2 * 6 = 30 bytes.
    const Bytes expected = {0, 0, 2,   0,  0,   0,   0, 0, 0,   0,   0,   0, 2,
                            0, 2, 0,   24, 0,   248, 0, 0, 248, 252, 248, // second row: blue, white
                            0, 0, 248, 0,  252, 0};                       // first row: red, green
    EXPECT_EQ(BytesOf(file), expected);
}

TEST(Rgb565Export, Bmp1x1Is58Bytes) {
    // 0xF81F has all red and blue bits set and no green, hence 248, 0, 248. Three pixel bytes and
    // one of padding after 54 header bytes make 58.
    auto source = StreamOf(Rgb565Bytes({0xF81F}));
    TMemoryStream file;
    Rgb565ToBmp(source, file, 1, 1);
    const Bytes expected = {
        'B', 'M', 58,  0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, // file header
        40,  0,   0,   0, 1, 0, 0, 0, 1, 0, 0,  0, 1, 0, 24, 0, 0, 0, 0, 0,
        4,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0, // information header
        248, 0,   248, 0}; // blue, green, red, padding
    EXPECT_EQ(BytesOf(file), expected);
}

TEST(Rgb565Export, BmpRowsArePaddedWithZerosToFourBytes) {
    struct Case {
        int32_t width;
        int32_t stride;
    };
    for (const Case c : {Case{1, 4}, Case{3, 12}, Case{4, 12}, Case{5, 16}}) {
        SCOPED_TRACE(c.width);
        const int32_t height = 2;
        // An all-white texture has no zero in its pixel bytes, so each zero found in a row has to
        // be padding.
        auto source = StreamOf(Bytes(static_cast<size_t>(2 * c.width * height), 0xFF));
        TMemoryStream file;
        Rgb565ToBmp(source, file, c.width, height);
        const Bytes b = BytesOf(file);
        // The checks below index the bytes directly and rely on this length.
        ASSERT_EQ(b.size(), static_cast<size_t>(54 + height * c.stride));
        // Only the two low bytes of each 32-bit field are joined, which is enough for these sizes:
        // width 5 gives 54 + 2 * 16 = 86.
        EXPECT_EQ(b[2] | b[3] << 8, 54 + height * c.stride); // bfSize
        EXPECT_EQ(b[34] | b[35] << 8, height * c.stride);    // biSizeImage
        for (int32_t y = 0; y < height; ++y) {
            const size_t row = 54 + static_cast<size_t>(y * c.stride);
            for (int32_t x = 0; x < c.stride; ++x) {
                const bool padding = x >= 3 * c.width;
                EXPECT_EQ(b[row + x], padding ? 0 : (x % 3 == 1 ? 252 : 248)) << y << "," << x;
            }
        }
    }
}

TEST(Rgb565Import, NarrowsByDroppingLowBits) {
    struct Case {
        uint8_t red, green, blue;
        uint16_t word;
    };
    // 7, 3, 7 are the largest values that lose all their bits, and 8, 4, 8 the smallest that keep
    // one in each channel. Rounding to the nearest step would turn the former into ones. 248, 252,
    // 248 gives the same word as full white, which the round trip depends on.
    for (const Case c : {Case{255, 255, 255, 0xFFFF}, Case{7, 3, 7, 0x0000}, Case{8, 4, 8, 0x0821},
                         Case{248, 252, 248, 0xFFFF}}) {
        // The casts make the channels print as numbers, since a uint8_t would be streamed as a
        // character.
        SCOPED_TRACE(testing::Message() << int(c.red) << "," << int(c.green) << "," << int(c.blue));
        TgaFile tga;
        tga.height = 1;
        tga.pixels = {c.blue, c.green, c.red};
        EXPECT_EQ(Import(TgaToRgb565, tga.Build(), 1, 1), Rgb565Bytes({c.word}));
    }
}

TEST(Rgb565Import, TgaDescriptorDecidesRowOrder) {
    // The stored pixels stay A then B throughout. Only the descriptor changes, so the exchanged
    // result comes from bit 0x20 alone.
    TgaFile tga;
    tga.pixels = Concat({PixelA, PixelB});
    tga.descriptor = 0x20; // top row first
    EXPECT_EQ(Import(TgaToRgb565, tga.Build(), 1, 2), Rgb565Bytes({WordA, WordB}));
    tga.descriptor = 0x00; // bottom row first
    EXPECT_EQ(Import(TgaToRgb565, tga.Build(), 1, 2), Rgb565Bytes({WordB, WordA}));
}

TEST(Rgb565Import, TgaImageIdIsSkipped) {
    TgaFile tga;
    // If these five bytes were not skipped, they would be taken for the first pixels. The expected
    // order is B, A because the default descriptor stores the bottom row first.
    tga.id = {1, 2, 3, 4, 5};
    tga.pixels = Concat({PixelA, PixelB});
    EXPECT_EQ(Import(TgaToRgb565, tga.Build(), 1, 2), Rgb565Bytes({WordB, WordA}));
}

TEST(Rgb565Import, TgaOtherFormsAreRefused) {
    // Apart from the last case, each entry changes a single field of an otherwise accepted file,
    // so the refusal can be traced to that field.
    const std::vector<std::pair<const char*, std::function<void(TgaFile&)>>> cases = {
        {"run-length encoded", [](TgaFile& t) { t.imageType = 10; }},
        {"grey", [](TgaFile& t) { t.imageType = 3; }},
        {"colour-mapped", [](TgaFile& t) { t.imageType = 1; }},
        {"colour map present", [](TgaFile& t) { t.colorMapType = 1; }},
        {"colour-map first entry", [](TgaFile& t) { t.colorMapFirst = 1; }},
        {"colour-map length", [](TgaFile& t) { t.colorMapLength = 1; }},
        {"colour-map entry size", [](TgaFile& t) { t.colorMapEntrySize = 24; }},
        {"32-bit pixels", [](TgaFile& t) { t.depth = 32; }},
        {"16-bit pixels", [](TgaFile& t) { t.depth = 16; }},
        {"attribute bits", [](TgaFile& t) { t.descriptor = 0x08; }},
        {"right to left", [](TgaFile& t) { t.descriptor = 0x10; }},
        {"interleave bits", [](TgaFile& t) { t.descriptor = 0xC0; }},
        // The form is checked before the size.
        {"wrong form and size", [](TgaFile& t) { t.imageType = 10, t.width = 9; }},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        // A new file for each case keeps one change from carrying over into the next. Its pixels
        // are complete, so a refusal cannot come from a short read.
        TgaFile tga;
        tga.pixels = Concat({PixelA, PixelB});
        change(tga);
        EXPECT_EQ(ImportError(TgaToRgb565, tga.Build(), 1, 2), RefusedRgb888);
    }
}

TEST(Rgb565Import, FileOfAnotherSizeIsRefusedWithTheTextureSize) {
    TgaFile tga;
    tga.width = 128;
    tga.height = 64;
    // The file holds no pixels at all, so getting the size message instead of a read error shows
    // that the size is compared before pixels are read. The message names the size asked for, not
    // the 128 x 64 in the file.
    EXPECT_EQ(ImportError(TgaToRgb565, tga.Build(), 256, 256),
              "Unsupported image size (required: 256x256)");

    BmpFile bmp;
    bmp.width = 128;
    bmp.height = 64;
    EXPECT_EQ(ImportError(BmpToRgb565, bmp.Build(), 256, 256),
              "Unsupported image size (required: 256x256)");
    bmp.width = 256;
    // A negative height is valid in itself and is compared by its magnitude: 255 is not 256, so
    // this is a wrong size and not a wrong form.
    bmp.height = -255;
    EXPECT_EQ(ImportError(BmpToRgb565, bmp.Build(), 256, 256),
              "Unsupported image size (required: 256x256)");
}

TEST(Rgb565Import, BmpRowOrderFollowsTheSignOfTheHeight) {
    BmpFile bmp;
    bmp.rows = PaddedRowsAB();
    // With a positive height the first stored row is the bottom one, so A ends up last.
    EXPECT_EQ(Import(BmpToRgb565, bmp.Build(), 1, 2), Rgb565Bytes({WordB, WordA}));
    bmp.height = -2; // top-down
    EXPECT_EQ(Import(BmpToRgb565, bmp.Build(), 1, 2), Rgb565Bytes({WordA, WordB}));
}

TEST(Rgb565Import, BmpPixelsAreFoundThroughTheirOffset) {
    BmpFile bmp;
    bmp.rows = PaddedRowsAB();
    // The values are not zero, so gap bytes taken for pixels would change the result.
    bmp.gap = {0xAA, 0xBB, 0xCC, 0xDD}; // bfOffBits 58
    EXPECT_EQ(Import(BmpToRgb565, bmp.Build(), 1, 2), Rgb565Bytes({WordB, WordA}));

    // A longer information header: its size is not looked at, the offset passes over it.
    bmp.biSize = 124;
    // A header of 124 bytes is 84 longer than the 40 that are written, so the pixels begin at 54 +
    // 84 = 138.
    bmp.gap = Bytes(84, 0xEE);
    EXPECT_EQ(Import(BmpToRgb565, bmp.Build(), 1, 2), Rgb565Bytes({WordB, WordA}));

    // An offset inside the headers skips nothing.
    bmp.biSize = 40;
    bmp.gap.clear();
    // By the time the offset is used, 54 bytes have been read. An offset of 20 must not move the
    // reader back into the headers.
    bmp.offBits = 20;
    EXPECT_EQ(Import(BmpToRgb565, bmp.Build(), 1, 2), Rgb565Bytes({WordB, WordA}));
}

TEST(Rgb565Import, BmpOtherFormsAreRefused) {
    struct Case {
        const char* name;
        std::function<void(BmpFile&)> change;
        std::string message;
    };
    // The signature has a message of its own, while a wrong depth or compression shares the RGB888
    // one. INT32_MIN cannot be negated in 32 bits, so it must end as a size mismatch and not as an
    // overflow.
    const std::vector<Case> cases = {
        {"not BM", [](BmpFile& b) { b.type = "MB"; },
         "Unsupported image file (required: Windows Bitmap)"},
        {"32-bit", [](BmpFile& b) { b.bitCount = 32; }, RefusedRgb888},
        {"8-bit", [](BmpFile& b) { b.bitCount = 8; }, RefusedRgb888},
        {"bit fields", [](BmpFile& b) { b.compression = 3; }, RefusedRgb888},
        {"run-length encoded", [](BmpFile& b) { b.compression = 1; }, RefusedRgb888},
        {"wrong form and size", [](BmpFile& b) { b.bitCount = 32, b.width = 9; }, RefusedRgb888},
        {"most negative height", [](BmpFile& b) { b.height = INT32_MIN; },
         "Unsupported image size (required: 1x2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BmpFile bmp;
        bmp.rows = PaddedRowsAB();
        c.change(bmp);
        EXPECT_EQ(ImportError(BmpToRgb565, bmp.Build(), 1, 2), c.message);
    }
}

TEST(Rgb565Import, ShortFileRaisesReadErrorAndWritesNothing) {
    TgaFile tga;
    tga.pixels = Concat({PixelA, PixelB});
    BmpFile bmp;
    bmp.rows = PaddedRowsAB();
    // The whole file has only 62 bytes, so the data runs out while skipping to the pixels.
    bmp.offBits = 200; // the gap the offset promises is missing
    BmpFile bmpNoLastPadding;
    // Seven of the eight row bytes are present and both pixels are complete. The padding of the
    // last row is still required.
    bmpNoLastPadding.rows = Concat({PixelA, {0}, PixelB});

    struct Case {
        const char* name;
        Importer importer;
        Bytes file;
    };
    // 18 header bytes and two pixels make 24 bytes, so the short copy has 23 and lacks only the
    // last red byte.
    const Bytes tgaWhole = tga.Build();
    const Bytes bmpWhole = bmp.Build();
    const Bytes tgaShort(tgaWhole.begin(), tgaWhole.end() - 1);
    const std::vector<Case> cases = {
        {"TGA one byte short", TgaToRgb565, tgaShort},
        {"TGA header only", TgaToRgb565, Bytes(tgaWhole.begin(), tgaWhole.begin() + 18)},
        {"TGA 10 bytes", TgaToRgb565, Bytes(10, 0)},
        {"BMP offset past the end", BmpToRgb565, bmpWhole},
        {"BMP last row unpadded", BmpToRgb565, bmpNoLastPadding.Build()},
        {"BMP 20 bytes", BmpToRgb565, Bytes(bmpWhole.begin(), bmpWhole.begin() + 20)},
        {"empty", BmpToRgb565, Bytes{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The ten zero bytes would also fail the form check. The read error shows that the header
        // must be complete before its fields are judged.
        EXPECT_EQ(ImportError(c.importer, c.file, 1, 2), "Stream read error");
    }
}

TEST(Rgb565Convert, ExportThenImportGivesTheSameBytes) {
    struct Format {
        const char* name;
        Exporter exporter;
        Importer importer;
    };
    const Format formats[] = {{"TGA", Rgb565ToTga, TgaToRgb565}, {"BMP", Rgb565ToBmp, BmpToRgb565}};
    // The odd widths matter for BMP: width 3 has 9 pixel bytes and 3 of padding, width 5 has 15
    // and 1. The two 128 and 64 sizes catch exchanged width and height.
    const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {3, 2},    {5, 7},    {1, 5},
                                                 {7, 1}, {128, 64}, {64, 128}, {256, 256}};
    for (const auto& format : formats) {
        for (const auto& [width, height] : sizes) {
            SCOPED_TRACE(testing::Message() << format.name << " " << width << "x" << height);
            const Bytes texture =
                RandomTexture(width, height, static_cast<unsigned>(width * height));
            auto source = StreamOf(texture);
            TMemoryStream file;
            format.exporter(source, file, width, height);
            // This is exact because widening adds only zero bits and narrowing drops those same
            // bits. The opposite direction, from file to texture and back, would lose the low
            // bits.
            EXPECT_EQ(Import(format.importer, BytesOf(file), width, height), texture);
        }
    }
}

TEST(Rgb565Convert, StreamsAreUsedFromTheirCurrentPositions) {
    // Three foreign bytes come before the texture, so a converter that went back to the start of
    // its source would read the wrong words.
    Bytes prefixed = {0xEE, 0xEE, 0xEE};
    const Bytes texture = Rgb565Bytes({0xF800, 0x001F});
    prefixed.insert(prefixed.end(), texture.begin(), texture.end());
    auto source = StreamOf(prefixed);
    source.SetPosition(3);
    TMemoryStream file;
    file.WriteBuffer("xy", 2);
    Rgb565ToTga(source, file, 1, 2);
    // 3 + 2 pixels * 2 bytes = 7: the converter consumes the texture and nothing beyond it.
    EXPECT_EQ(source.GetPosition(), 7);
    const Bytes written = BytesOf(file);
    // The two bytes already there, the TGA header and two pixels of three bytes.
    ASSERT_EQ(written.size(), 2u + 18 + 6);
    EXPECT_EQ(written[0], 'x');

    auto image = StreamOf(written);
    image.SetPosition(2);
    TMemoryStream pixels;
    pixels.WriteBuffer("z", 1);
    TgaToRgb565(image, pixels, 1, 2);
    // The first byte is the "z" written beforehand; the imported words must follow it.
    EXPECT_EQ(Bytes(pixels.Memory() + 1, pixels.Memory() + pixels.Size()), texture);
}

TEST(Rgb565Export, ShortTextureRaisesReadErrorAfterTheHeaderOnly) {
    for (const auto& [exporter, headerSize] :
         {std::pair<Exporter, int32_t>{Rgb565ToTga, 18}, {Rgb565ToBmp, 54}}) {
        // Seven of the eight texture bytes. An export writes its header before it reads the
        // texture, so unlike a failed import it leaves something behind, but no rows.
        auto source = StreamOf(Bytes(2 * 2 * 2 - 1, 0));
        TMemoryStream file;
        EXPECT_EQ(ErrorOf([&] { exporter(source, file, 2, 2); }), "Stream read error");
        EXPECT_EQ(file.Size(), headerSize);
    }
}

TEST(Rgb565Convert, ImpossibleSizesAreRefusedBeforeAnyByteMoves) {
    struct Case {
        int32_t width, height;
        bool tgaOnly; // sizes a BMP can hold but a TGA's 16-bit fields cannot
    };
    // The product 65536 * 65536 wraps to 0 in 32 bits and would look like an empty image. 70000
    // and 65536 are just beyond or well beyond the 65535 that a 16-bit field can hold.
    const Case cases[] = {{0, 4, false},         {4, 0, false},         {-1, 4, false},
                          {4, INT32_MIN, false}, {65536, 65536, false}, {INT32_MAX, 2, false},
                          {70000, 1, true},      {1, 65536, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const std::string message = "Unsupported image size (required: " + std::to_string(c.width) +
                                    "x" + std::to_string(c.height) + ")";
        for (Exporter exporter : {Rgb565ToTga, Rgb565ToBmp}) {
            // A BMP export does not refuse these sizes, and the 16 source bytes would be too few
            // for it, so the expected message would not appear.
            if (c.tgaOnly && exporter == Rgb565ToBmp) {
                continue;
            }
            auto source = StreamOf(Bytes(16, 0));
            TMemoryStream file;
            EXPECT_EQ(ErrorOf([&] { exporter(source, file, c.width, c.height); }), message);
            EXPECT_EQ(file.Size(), 0);
            EXPECT_EQ(source.GetPosition(), 0);
        }
        if (c.tgaOnly) {
            continue;
        }
        // A file whose fields carry the same impossible size is refused, not read.
        BmpFile bmp;
        // The file and the requested size agree here, so comparing the two is not enough: the size
        // itself has to be judged impossible.
        bmp.width = c.width;
        bmp.height = c.height;
        EXPECT_EQ(ImportError(BmpToRgb565, bmp.Build(), c.width, c.height), message);
    }
}

// The channel rules in their AVX2 build (eight pixels a step, the row's end in the portable
// loop) give what the portable build gives, for every width around the step.
TEST(Rgb565Convert, RowRulesAgreeInEveryBuild) {
    // Running AVX2 instructions on a processor without them would end the whole test program, so
    // the check must come before the first call.
    if (!HaveAvx2()) {
        GTEST_SKIP() << "this processor has no AVX2";
    }
    // Takes each width from 0 to 24 and then 40. That covers rows with no full step, rows of
    // exactly one, two, three and five steps, and every remainder from 1 to 7. Width 0 must leave
    // the empty buffers untouched.
    for (int32_t width = 0; width <= 40; width += (width < 24 ? 1 : 16)) {
        SCOPED_TRACE(width);
        const Bytes words = RandomBytes(size_t{2} * width, 3);
        Bytes portable(size_t{3} * width);
        // Both outputs start as zeros and have the exact length of the row, so a pixel skipped by
        // just one build shows up as a difference.
        Bytes avx2(portable.size());
        imaging::ExpandRgb565RowPortable(words.data(), portable.data(), width);
        imaging::ExpandRgb565RowAvx2(words.data(), avx2.data(), width);
        EXPECT_EQ(avx2, portable);

        // Fresh random bytes are used instead of the expanded row, whose low bits are all zero and
        // would not show whether both builds drop them alike.
        const Bytes bgr = RandomBytes(size_t{3} * width, 4);
        Bytes narrowed(size_t{2} * width);
        Bytes narrowedAvx2(narrowed.size());
        imaging::ReduceBgrRowPortable(bgr.data(), narrowed.data(), width);
        imaging::ReduceBgrRowAvx2(bgr.data(), narrowedAvx2.data(), width);
        EXPECT_EQ(narrowedAvx2, narrowed);
    }
}

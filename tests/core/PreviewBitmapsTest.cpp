// Preview bitmaps: header values, colour expansion, colour table order, top-down rows aligned
// to 4 bytes with zero padding, and the failure rules (short pixels give no bitmap and no
// error; a short palette raises the read error before any bitmap exists).

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "imaging/PodUtils.h"
#include "platform/MemoryStream.h"
#include "platform/StreamErrors.h"
#include "support/ImageFiles.h"
#include "support/StreamBytes.h"

namespace {

using namespace fixtures;

// A palette whose entry i is (i, 255 - i, i / 2) as red, green, blue.
Bytes RampPalette() {
    // 256 entries of three bytes each.
    Bytes p(768);
    for (int i = 0; i < 256; ++i) {
        p[3 * i + 0] = static_cast<uint8_t>(i);
        // Green falls while red rises and blue rises at half speed, so exchanged channels or
        // shifted entries show up: entry 100 is (100, 155, 50).
        p[3 * i + 1] = static_cast<uint8_t>(255 - i);
        p[3 * i + 2] = static_cast<uint8_t>(i / 2);
    }
    return p;
}

// Returns the whole stride of row y, padding included, so that a comparison also covers the bytes
// after the last pixel. Row 0 is the one stored first.
Bytes Row(const TDibSection& bitmap, int32_t y) {
    const auto start = bitmap.Bits.begin() + static_cast<ptrdiff_t>(y) * bitmap.Stride();
    return Bytes(start, start + bitmap.Stride());
}

// Takes the height as a positive number and expects its negative in the header, which is how a DIB
// marks its rows as top-down. The image size counts the padded rows, so it must equal both height
// times stride and the length of Bits.
void ExpectHeader(const TDibSection& bitmap, int32_t width, int32_t height, uint16_t bitCount,
                  int32_t stride, uint32_t colours) {
    EXPECT_EQ(bitmap.Header.biSize, 40u);
    EXPECT_EQ(bitmap.Header.biWidth, width);
    EXPECT_EQ(bitmap.Header.biHeight, -height);
    EXPECT_EQ(bitmap.Header.biPlanes, 1);
    EXPECT_EQ(bitmap.Header.biBitCount, bitCount);
    EXPECT_EQ(bitmap.Header.biCompression, 0u);
    EXPECT_EQ(bitmap.Header.biSizeImage, static_cast<uint32_t>(height * stride));
    EXPECT_EQ(bitmap.Header.biXPelsPerMeter, 0);
    EXPECT_EQ(bitmap.Header.biYPelsPerMeter, 0);
    EXPECT_EQ(bitmap.Header.biClrUsed, colours);
    EXPECT_EQ(bitmap.Header.biClrImportant, colours);
    EXPECT_EQ(bitmap.Stride(), stride);
    EXPECT_EQ(bitmap.Bits.size(), static_cast<size_t>(height * stride));
}

} // namespace

TEST(Rgb565Preview, WidensChannelsTopRowFirstWithZeroPadding) {
    // 1 x 5: one pixel a row, each row 3 pixel bytes and one padding byte.
    auto pixels = StreamOf(Rgb565Bytes({0xF800, 0x07E0, 0x001F, 0x0000, 0xFFFF}));
    const TBitmapHandle bitmap = Rgb565ToDib(pixels, 1, 5);
    // The handle is dereferenced from here on, so an empty one has to end the test.
    ASSERT_TRUE(bitmap);
    ExpectHeader(*bitmap, 1, 5, 24, 4, 0);
    EXPECT_TRUE(bitmap->ColorTable.empty());
    // Widening shifts each channel up and leaves the low bits zero: five bits of ones give 31 * 8
    // = 248 and six give 63 * 4 = 252. That is why 0xFFFF does not become 255 in any channel.
    const Bytes expected[] = {{0, 0, 248, 0},      // red
                              {0, 252, 0, 0},      // green
                              {248, 0, 0, 0},      // blue
                              {0, 0, 0, 0},        // black
                              {248, 252, 248, 0}}; // white as far as RGB565 goes
    for (int32_t y = 0; y < 5; ++y) {
        EXPECT_EQ(Row(*bitmap, y), expected[y]) << y;
    }
}

TEST(Rgb565Preview, RowStrideIsThreeBytesAPixelRoundedUpToFour) {
    struct Case {
        int32_t width, stride;
    };
    // Width 5 needs 15 bytes and gets a stride of 16, while width 4 needs exactly 12 and gets no
    // padding.
    for (const Case c : {Case{1, 4}, Case{2, 8}, Case{3, 12}, Case{4, 12}, Case{5, 16}}) {
        SCOPED_TRACE(c.width);
        Bytes texture;
        for (int32_t i = 0; i < c.width * 2; ++i) {
            // The first row is white and the second red, so rows in the wrong order or read at the
            // wrong width cannot pass.
            const Bytes word = Rgb565Bytes({static_cast<uint16_t>(i < c.width ? 0xFFFF : 0xF800)});
            texture.insert(texture.end(), word.begin(), word.end());
        }
        auto pixels = StreamOf(texture);
        const TBitmapHandle bitmap = Rgb565ToDib(pixels, c.width, 2);
        ASSERT_TRUE(bitmap);
        ExpectHeader(*bitmap, c.width, 2, 24, c.stride, 0);
        for (int32_t x = 0; x < c.stride; ++x) {
            const bool padding = x >= 3 * c.width;
            // Byte x % 3 is 0 for blue, 1 for green and 2 for red. White has 252 in green and 248
            // in the others.
            EXPECT_EQ(Row(*bitmap, 0)[x], padding ? 0 : (x % 3 == 1 ? 252 : 248)) << x;
            // A red pixel has a value only in its third byte, so every other byte of this row must
            // be zero, padding or not.
            EXPECT_EQ(Row(*bitmap, 1)[x], padding || x % 3 != 2 ? 0 : 248) << x;
        }
    }
}

TEST(Pal8Preview, CopiesIndicesTopRowFirstAndExchangesRedAndBlue) {
    // 3 x 2: rows of 3 indices and one padding byte.
    auto pixels = StreamOf({1, 2, 3, 250, 251, 252});
    Bytes palette = RampPalette();
    // Replaces the ramp's entry 1, bytes 3 to 5, with a colour whose red and blue differ as far as
    // they can.
    palette[3] = 255, palette[4] = 0, palette[5] = 0; // entry 1: pure red
    auto paletteSource = StreamOf(palette);
    const TBitmapHandle bitmap = Pal8ToDib(pixels, paletteSource, 3, 2);
    ASSERT_TRUE(bitmap);
    ExpectHeader(*bitmap, 3, 2, 8, 4, 256);
    EXPECT_EQ(Row(*bitmap, 0), Bytes({1, 2, 3, 0}));
    EXPECT_EQ(Row(*bitmap, 1), Bytes({250, 251, 252, 0}));

    // 256 entries of four bytes. The lambda below indexes into the table, so a wrong size must
    // stop the test first.
    ASSERT_EQ(bitmap->ColorTable.size(), 1024u);
    const auto entry = [&](int i) {
        return Bytes(bitmap->ColorTable.begin() + 4 * i, bitmap->ColorTable.begin() + 4 * i + 4);
    };
    EXPECT_EQ(entry(1), Bytes({0, 0, 255, 0})); // blue, green, red, reserved
    // Entry 2 is (2, 253, 1) in the palette and must come out as 1, 253, 2, 0.
    for (int i : {0, 2, 100, 255}) {
        EXPECT_EQ(entry(i), Bytes({static_cast<uint8_t>(i / 2), static_cast<uint8_t>(255 - i),
                                   static_cast<uint8_t>(i), 0}))
            << i;
    }
}

TEST(Pal8Preview, RowStrideIsTheWidthRoundedUpToFour) {
    struct Case {
        int32_t width, stride;
    };
    for (const Case c : {Case{1, 4}, Case{4, 4}, Case{5, 8}, Case{256, 256}}) {
        SCOPED_TRACE(c.width);
        // The filler is not zero, so a pixel byte cannot be mistaken for padding.
        auto pixels = StreamOf(Bytes(static_cast<size_t>(c.width * 3), 0x7F));
        auto palette = StreamOf(RampPalette());
        const TBitmapHandle bitmap = Pal8ToDib(pixels, palette, c.width, 3);
        ASSERT_TRUE(bitmap);
        ExpectHeader(*bitmap, c.width, 3, 8, c.stride, 256);
        for (size_t i = 0; i < bitmap->Bits.size(); ++i) {
            // i % stride is the column within a row. With width 5 and stride 8, columns 0 to 4
            // hold the index and 5 to 7 must be zero.
            EXPECT_EQ(bitmap->Bits[i], static_cast<int>(i % c.stride) < c.width ? 0x7F : 0) << i;
        }
    }
}

TEST(Preview, PixelsOneByteShortGiveNoBitmapAndNoError) {
    // A 4 x 4 texture takes 2 * 4 * 4 = 32 bytes, and 31 are given.
    auto words = StreamOf(Bytes(2 * 4 * 4 - 1, 0x11));
    EXPECT_FALSE(Rgb565ToDib(words, 4, 4));

    auto indices = StreamOf(Bytes(4 * 4 - 1, 0x11));
    auto palette = StreamOf(RampPalette());
    EXPECT_FALSE(Pal8ToDib(indices, palette, 4, 4));
}

TEST(Preview, ShortPaletteRaisesReadErrorBeforeAnyPixelIsRead) {
    // All 16 indices are there, so the palette, one byte short of 768, is the only thing that can
    // fail.
    auto indices = StreamOf(Bytes(16, 0));
    auto palette = StreamOf(Bytes(767, 0));
    EXPECT_THROW(Pal8ToDib(indices, palette, 4, 4), EReadError);
    EXPECT_EQ(indices.GetPosition(), 0);
}

TEST(Preview, SizesNoBitmapCanHaveGiveNoBitmap) {
    // Some of these break 32-bit arithmetic: 65536 * 65536 is 2^32 and wraps to 0, INT32_MIN has
    // no positive counterpart, and INT32_MAX pixels of three bytes overflow the stride.
    const std::pair<int32_t, int32_t> sizes[] = {{0, 4},         {4, 0},         {-4, 4},
                                                 {4, INT32_MIN}, {65536, 65536}, {INT32_MAX, 1}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        auto words = StreamOf(Bytes(64, 0));
        EXPECT_FALSE(Rgb565ToDib(words, width, height));
        // The position shows that the size was refused before a read, not after one that came up
        // short.
        EXPECT_EQ(words.GetPosition(), 0);

        auto indices = StreamOf(Bytes(64, 0));
        auto palette = StreamOf(RampPalette());
        EXPECT_FALSE(Pal8ToDib(indices, palette, width, height));
        EXPECT_EQ(indices.GetPosition(), 0);
        EXPECT_EQ(palette.GetPosition(), 768); // the palette is read first, as always
    }
}

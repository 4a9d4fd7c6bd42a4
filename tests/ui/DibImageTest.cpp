// The preview bitmap as a Qt image: channel order, row padding and order (top-down or
// bottom-up), a colour table shorter than the palette, and bitmaps that cannot be shown.

#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <vector>

#include "imaging/PodUtils.h"
#include "ui/DibImage.h"

namespace {

// A 3 x 2 bitmap (rows padded to four bytes) whose every pixel differs, top row first.
TDibSection TopDown(uint16_t bits) {
    TDibSection dib;
    dib.Header.biWidth = 3;
    dib.Header.biHeight = -2;
    dib.Header.biBitCount = bits;
    if (bits == 24) {
        // Blue, green, red; then one byte of padding.
        dib.Bits = {1,  2,  3,  4,  5,  6,  7,  8,  9,  0, 0, 0,
                    11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0};
    } else {
        dib.Bits = {0, 1, 2, 0, 3, 4, 200, 0};
        // Five entries: index 200 lies beyond them.
        for (uint8_t i = 0; i < 5; ++i) {
            dib.ColorTable.insert(dib.ColorTable.end(),
                                  {uint8_t(10 * i), uint8_t(20 * i), uint8_t(30 * i), 0});
        }
    }
    return dib;
}

std::vector<QRgb> Pixels(const QImage& image) {
    std::vector<QRgb> pixels;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            pixels.push_back(image.pixel(x, y) | 0xff000000U);
        }
    }
    return pixels;
}

} // namespace

TEST(DibImage, ShowsEveryPixelInPlaceWhicheverWayTheRowsRun) {
    const auto entry = [](int i) { return qRgb(30 * i, 20 * i, 10 * i); };
    const struct {
        uint16_t bits;
        std::vector<QRgb> expected;
    } cases[] = {
        {24,
         {qRgb(3, 2, 1), qRgb(6, 5, 4), qRgb(9, 8, 7), qRgb(13, 12, 11), qRgb(16, 15, 14),
          qRgb(19, 18, 17)}},
        {8, {entry(0), entry(1), entry(2), entry(3), entry(4), qRgb(0, 0, 0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        TDibSection dib = TopDown(c.bits);
        const QImage image = DibImage(dib);
        ASSERT_EQ(image.size(), QSize(3, 2));
        EXPECT_EQ(Pixels(image), c.expected);

        // The same rows stored bottom-up give the same picture.
        const int stride = dib.Stride();
        std::vector<uint8_t> flipped(dib.Bits.begin() + stride, dib.Bits.end());
        flipped.insert(flipped.end(), dib.Bits.begin(), dib.Bits.begin() + stride);
        dib.Bits = flipped;
        dib.Header.biHeight = 2;
        EXPECT_EQ(Pixels(DibImage(dib)), c.expected);
    }
}

TEST(DibImage, ABitmapThatCannotBeShownGivesNoImage) {
    TDibSection shortRows = TopDown(24);
    shortRows.Bits.pop_back();
    TDibSection otherDepth = TopDown(24);
    otherDepth.Header.biBitCount = 16;
    TDibSection empty = TopDown(8);
    empty.Header.biWidth = 0;
    for (const TDibSection* dib : {&shortRows, &otherDepth, &empty}) {
        EXPECT_TRUE(DibImage(*dib).isNull());
    }
}

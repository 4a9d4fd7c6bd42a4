// The pixel under the window's mouse, read from the content, and the image format an import
// reads a file in, told from the file's first bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/ImageFormat.h"
#include "textures/TexturePixel.h"

namespace {

TEST(ImageFormatOfContentTest, TellsPngAndBmpBySignatureAndTakesTheRestForTga) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        TImageFormat expected;
    };
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
    const Case cases[] = {
        {"PNG", png, TImageFormat::Png},
        {"PNG signature alone", {png.begin(), png.begin() + 8}, TImageFormat::Png},
        {"PNG signature cut short", {png.begin(), png.begin() + 7}, TImageFormat::Tga},
        {"PNG signature with a changed byte",
         {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, 0},
         TImageFormat::Tga},
        {"BMP", {'B', 'M', 0x36, 0, 3, 0}, TImageFormat::Bmp},
        {"BM alone", {'B', 'M'}, TImageFormat::Bmp},
        {"B alone", {'B'}, TImageFormat::Tga},
        {"bm in lower case", {'b', 'm', 0, 0}, TImageFormat::Tga},
        // An uncompressed true-colour TGA's header: no ID, no colour map, type 2.
        {"TGA", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 24, 0x20}, TImageFormat::Tga},
        {"empty", {}, TImageFormat::Tga},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ImageFormatOfContent(c.bytes.data(), c.bytes.size()), c.expected) << c.what;
    }
}

TPodTexture Page(int32_t side, int32_t pixData, int32_t palData = 0) {
    TPodTexture t;
    t.Width = t.Height = side;
    t.PixData = pixData;
    t.PalData = palData;
    return t;
}

TEST(ReadTexturePixelTest, ReadsTheColourAsThePreviewShowsItAndThePaletteIndex) {
    // A direct page of 128 x 128 at offset 4: pixel (1, 2) is 0xF81F (magenta, widened by
    // shifts alone).
    std::vector<uint8_t> content(4 + 128 * 128 * 2);
    const size_t at = 4 + (2 * 128 + 1) * 2;
    content[at] = 0x1F;
    content[at + 1] = 0xF8;
    const TPodTexture direct = Page(128, 4);
    const auto pixel =
        ReadTexturePixel(content.data(), static_cast<int64_t>(content.size()), direct, 1, 2);
    ASSERT_TRUE(pixel);
    EXPECT_EQ(pixel->Red, 0xF8);
    EXPECT_EQ(pixel->Green, 0);
    EXPECT_EQ(pixel->Blue, 0xF8);
    EXPECT_FALSE(pixel->Index);

    // A paletted page: the palette at 4 (768 bytes), the pixels after it; pixel (3, 1) is
    // index 2, whose entry is red, green, blue in that order.
    std::vector<uint8_t> paletted(4 + 768 + 256 * 256);
    paletted[4 + 6] = 10;
    paletted[4 + 7] = 20;
    paletted[4 + 8] = 30;
    paletted[4 + 768 + 256 + 3] = 2;
    const TPodTexture page = Page(256, 4 + 768, 4);
    const auto entry =
        ReadTexturePixel(paletted.data(), static_cast<int64_t>(paletted.size()), page, 3, 1);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Index, 2);
    EXPECT_EQ(entry->Red, 10);
    EXPECT_EQ(entry->Green, 20);
    EXPECT_EQ(entry->Blue, 30);
}

TEST(ReadTexturePixelTest, NothingOffThePageOrOutsideTheContent) {
    std::vector<uint8_t> content(100);
    const auto size = static_cast<int64_t>(content.size());
    const TPodTexture page = Page(128, 0);
    for (const auto& [x, y] :
         {std::pair{-1, 0}, std::pair{0, -1}, std::pair{128, 0}, std::pair{0, 128}}) {
        EXPECT_FALSE(ReadTexturePixel(content.data(), size, page, x, y)) << x << ", " << y;
    }
    // The page runs past the content: its first pixels are there, a later one is not.
    EXPECT_TRUE(ReadTexturePixel(content.data(), size, page, 49, 0));
    EXPECT_FALSE(ReadTexturePixel(content.data(), size, page, 50, 0));
    // A palette entry past the content.
    TPodTexture paletted = Page(128, 0, 90);
    content[0] = 200;
    EXPECT_FALSE(ReadTexturePixel(content.data(), size, paletted, 0, 0));
    EXPECT_FALSE(ReadTexturePixel(nullptr, 0, page, 0, 0));
}

TEST(ReadTexturePixelTest, MapsPagePixelsOntoTheRectanglesScale) {
    EXPECT_EQ(RectangleScaleOf(0, 256), 0);
    EXPECT_EQ(RectangleScaleOf(255, 256), 255);
    EXPECT_EQ(RectangleScaleOf(1, 128), 2);
    EXPECT_EQ(RectangleScaleOf(127, 128), 254);
}

} // namespace

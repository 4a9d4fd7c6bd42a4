// Writing converted bytes back into the content: the size check behind "Internal error" and
// the refusal to grow the content when a texture's bytes lie past its end.
#include <gtest/gtest.h>

#include <vector>

#include "imaging/TextureImages.h"
#include "pbdf/PodBdfStream.h"
#include "platform/StreamErrors.h"

namespace {
TPodTexture Paletted(int32_t palData, int32_t pixData) {
    TPodTexture t;
    t.Width = t.Height = 128;
    t.PalData = palData;
    t.PixData = pixData;
    return t;
}

TMemoryStream Bytes(int32_t count, uint8_t value) {
    TMemoryStream m;
    m.SetSize(count);
    std::fill(m.Memory(), m.Memory() + count, value);
    return m;
}
} // namespace

TEST(TextureImages, WritesPaletteAndPixelsInPlaceOnlyWhenSizesFit) {
    TPodBdfStream content;
    content.SetSize(100 + 768 + 128 * 128 + 50);
    const TPodTexture t = Paletted(100, 868);
    // Wrong palette or pixel size: false, nothing changed.
    EXPECT_FALSE(WriteTextureBytes(content, t, Bytes(128 * 128, 1), Bytes(767, 2)));
    EXPECT_FALSE(WriteTextureBytes(content, t, Bytes(128 * 128 - 1, 1), Bytes(768, 2)));
    EXPECT_EQ(std::count(content.Memory(), content.Memory() + content.Size(), 0), content.Size());
    ASSERT_TRUE(WriteTextureBytes(content, t, Bytes(128 * 128, 1), Bytes(768, 2)));
    EXPECT_EQ(content.Memory()[99], 0);
    EXPECT_EQ(content.Memory()[100], 2);
    EXPECT_EQ(content.Memory()[867], 2);
    EXPECT_EQ(content.Memory()[868], 1);
    EXPECT_EQ(content.Memory()[868 + 128 * 128 - 1], 1);
    EXPECT_EQ(content.Memory()[868 + 128 * 128], 0);
}

TEST(TextureImages, BytesPastTheContentAreNeitherReadNorWritten) {
    TPodBdfStream content;
    content.SetSize(1000);
    TPodTexture direct;
    direct.Width = direct.Height = 128;
    direct.PixData = 10;
    TMemoryStream pixels;
    TMemoryStream palette;
    EXPECT_THROW(ReadTextureBytes(content, direct, pixels, palette), EReadError);
    EXPECT_THROW(WriteTextureBytes(content, direct, Bytes(2 * 128 * 128, 1), palette), EReadError);
    EXPECT_EQ(content.Size(), 1000);
}

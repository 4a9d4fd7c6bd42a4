// Writing converted bytes back into the content: the size check behind "Internal error" and
// the refusal to grow the content when a texture's bytes lie past its end; true-colour images
// on a paletted texture, refused or remapped onto its palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "imaging/PodUtils.h"
#include "textures/TextureImages.h"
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

namespace {
// A 2 x 2 paletted texture: its palette at 4, its pixels at 772. Four entries hold the colours
// that four RGB565 words widen to; every other entry is black.
struct TPalettedContent {
    static constexpr uint16_t Words[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    static constexpr uint8_t Entries[4] = {5, 9, 2, 7};

    TPodBdfStream content;
    TPodTexture texture = Paletted(4, 772);

    TPalettedContent() {
        texture.Width = texture.Height = 2;
        content.SetSize(4 + 768 + 4);
        std::fill(content.Memory(), content.Memory() + content.Size(), 0);
        const uint8_t widened[4][3] = {{248, 0, 0}, {0, 252, 0}, {0, 0, 248}, {248, 252, 248}};
        for (int i = 0; i < 4; ++i) {
            std::copy_n(widened[i], 3, content.Memory() + 4 + 3 * Entries[i]);
        }
        std::fill(content.Memory() + 772, content.Memory() + 776, 1);
    }

    std::vector<uint8_t> Bytes() const {
        return {content.Memory(), content.Memory() + content.Size()};
    }
};

// A true-colour file of the format: the words' widened colours, width x height.
TMemoryStream TrueColourFile(TImageFormat format, int32_t side) {
    TMemoryStream words;
    for (int i = 0; i < side * side; ++i) {
        const uint16_t w = TPalettedContent::Words[i % 4];
        const uint8_t bytes[2] = {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)};
        words.WriteBuffer(bytes, 2);
    }
    words.SetPosition(0);
    TMemoryStream file;
    void (*exporters[])(TStream&, TStream&, int32_t, int32_t) = {Rgb565ToTga, Rgb565ToBmp,
                                                                 Rgb565ToPng};
    exporters[static_cast<int>(format)](words, file, side, side);
    file.SetPosition(0);
    return file;
}

std::string ImportError(TPalettedContent& c, TImageFormat format, TMemoryStream file,
                        std::optional<TRemapMethod> remap) {
    try {
        ImportTexture(c.content, c.texture, format, file, remap);
    } catch (const EStreamError& e) {
        return e.what();
    }
    return "";
}
} // namespace

TEST(TextureImages, TrueColourImagesComeToAPalettedTextureOnlyByARemap) {
    struct Case {
        TImageFormat format;
        const char* refusal;
    };
    const Case cases[] = {
        {TImageFormat::Tga, "Unsupported image file (required: Uncompressed PAL888)"},
        {TImageFormat::Bmp, "Unsupported image file (required: Uncompressed PAL8888)"},
        {TImageFormat::Png, "Unsupported image file (required: 8-bit indexed PNG)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        if (c.format == TImageFormat::Png && !PngAvailable()) {
            continue; // a build without PNG (Windows) refuses every PNG file before reading it
        }
        TPalettedContent page;
        const std::vector<uint8_t> before = page.Bytes();
        // Without a remap the paletted importer's refusal stands, whatever the image's size.
        EXPECT_EQ(ImportError(page, c.format, TrueColourFile(c.format, 2), std::nullopt),
                  c.refusal);
        EXPECT_EQ(ImportError(page, c.format, TrueColourFile(c.format, 3), std::nullopt),
                  c.refusal);
        // With one chosen, a wrong size is what the user needs to hear.
        EXPECT_EQ(ImportError(page, c.format, TrueColourFile(c.format, 3), TRemapMethod::Nearest),
                  "Unsupported image size (required: 2x2)");
        EXPECT_EQ(page.Bytes(), before);

        EXPECT_EQ(ImportError(page, c.format, TrueColourFile(c.format, 2), TRemapMethod::Nearest),
                  "");
        std::vector<uint8_t> expected = before;
        std::copy_n(TPalettedContent::Entries, 4, expected.begin() + 772);
        EXPECT_EQ(page.Bytes(), expected) << "indices of the palette's colours, palette as it was";
    }
}

TEST(TextureImages, IndexedImagesAndDirectColourTexturesIgnoreTheRemap) {
    // An indexed image brings its own palette, remap or not.
    TPalettedContent page;
    TMemoryStream indices;
    TMemoryStream palette;
    const uint8_t pixels[4] = {3, 3, 4, 4};
    indices.WriteBuffer(pixels, 4);
    palette.SetSize(768);
    std::fill(palette.Memory(), palette.Memory() + 768, 0x42);
    indices.SetPosition(0);
    TMemoryStream file;
    Pal8ToTga(indices, palette, file, 2, 2);
    file.SetPosition(0);
    ASSERT_TRUE(
        ImportTexture(page.content, page.texture, TImageFormat::Tga, file, TRemapMethod::Dither));
    std::vector<uint8_t> expected(4 + 768 + 4, 0x42);
    std::fill_n(expected.begin(), 4, 0);
    std::copy(pixels, pixels + 4, expected.end() - 4);
    EXPECT_EQ(page.Bytes(), expected);

    // A direct-colour texture reads its true-colour image as always.
    TPodBdfStream content;
    content.SetSize(8);
    TPodTexture direct;
    direct.Width = direct.Height = 2;
    TMemoryStream bmp = TrueColourFile(TImageFormat::Bmp, 2);
    ASSERT_TRUE(ImportTexture(content, direct, TImageFormat::Bmp, bmp, TRemapMethod::Nearest));
    const std::vector<uint8_t> words = {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF};
    EXPECT_EQ(std::vector<uint8_t>(content.Memory(), content.Memory() + 8), words);
}

// A rectangle's region as an image of its own: exported at its size, brought back into the
// region alone (the rest of the page and a shared palette untouched), and many regions brought
// back at once where they overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "imaging/FormatConverters.h"
#include "imaging/PodUtils.h"
#include "pbdf/PodBdfStream.h"
#include "platform/StreamErrors.h"
#include "textures/RegionBatchImport.h"
#include "textures/TextureRegions.h"

namespace {
using Bytes = std::vector<uint8_t>;

constexpr int32_t kSide = 8;
constexpr int32_t kPalData = 4;
constexpr int32_t kPixData = kPalData + 768;
// The hub rectangle, 64,64 - 191,191: pixels 2 to 5 of the 8 x 8 page, both ways.
constexpr TTextureRegion kHub{2, 2, 4, 4};

// An 8 x 8 page: paletted, with the grey palette (entry i is i, i, i), or RGB565; its pixels a
// pattern that differs from pixel to pixel.
struct TPage {
    TPodBdfStream content;
    TPodTexture texture;

    explicit TPage(bool paletted) {
        texture.Width = texture.Height = kSide;
        texture.PalData = paletted ? kPalData : 0;
        texture.PixData = kPixData;
        content.SetSize(kPixData + kSide * kSide * 2 + 4);
        uint8_t* memory = content.Memory();
        for (int i = 0; i < 256; ++i) {
            std::fill_n(memory + kPalData + 3 * i, 3, static_cast<uint8_t>(i));
        }
        for (int i = 0; i < kSide * kSide * 2; ++i) {
            memory[kPixData + i] = static_cast<uint8_t>(i * 37 + 11);
        }
    }
    Bytes All() const { return {content.Memory(), content.Memory() + content.Size()}; }
    int32_t PixelBytes() const { return texture.IsPaletted() ? 1 : 2; }
    // The region's bytes as they are in the page.
    Bytes Region(const TTextureRegion& r) {
        Bytes out(static_cast<size_t>(r.Width * r.Height * PixelBytes()));
        CopyRegionOut(content.Memory() + kPixData, texture, r, out.data());
        return out;
    }
};

TMemoryStream StreamOf(const Bytes& bytes) {
    TMemoryStream s;
    s.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    s.SetPosition(0);
    return s;
}

// An indexed image file of the format.
TMemoryStream IndexedFile(const Bytes& indices, const Bytes& palette, int32_t w, int32_t h,
                          TImageFormat format = TImageFormat::Tga) {
    TMemoryStream pixels = StreamOf(indices);
    TMemoryStream entries = StreamOf(palette);
    TMemoryStream file;
    ConvertersOf(format).FromPal8(pixels, entries, file, w, h);
    file.SetPosition(0);
    return file;
}

Bytes GreyPalette() {
    Bytes palette(768);
    for (int i = 0; i < 768; ++i) {
        palette[static_cast<size_t>(i)] = static_cast<uint8_t>(i / 3);
    }
    return palette;
}

std::vector<TImageFormat> Formats() {
    std::vector<TImageFormat> formats = {TImageFormat::Tga, TImageFormat::Bmp};
    if (PngAvailable()) {
        formats.push_back(TImageFormat::Png);
    }
    return formats;
}

std::string ErrorOf(TPage& page, TMemoryStream file, const TRemapChoice& remap = {}) {
    try {
        ReadRegionImport(page.content, page.texture, kHub, TImageFormat::Tga, file, remap);
    } catch (const EStreamError& e) {
        return e.what();
    }
    return "";
}
} // namespace

TEST(TextureRegions, ARegionGoesOutAtItsSizeAndComesBackIntoItAlone) {
    for (bool paletted : {false, true}) {
        for (TImageFormat format : Formats()) {
            SCOPED_TRACE(std::string(paletted ? "paletted " : "RGB565 ") +
                         ImageFormatExtension(format));
            TPage page(paletted);
            const Bytes before = page.All();
            TMemoryStream file;
            ExportRegion(page.content, page.texture, kHub, format, file);
            // The file holds the region's pixels (and a paletted page's palette) at its size.
            file.SetPosition(0);
            TMemoryStream pixels;
            TMemoryStream palette;
            if (paletted) {
                ConvertersOf(format).ToPal8(file, pixels, palette, 4, 4);
                EXPECT_EQ(Bytes(palette.Memory(), palette.Memory() + 768), GreyPalette());
            } else {
                ConvertersOf(format).ToRgb565(file, pixels, 4, 4);
            }
            EXPECT_EQ(Bytes(pixels.Memory(), pixels.Memory() + pixels.Size()), page.Region(kHub));

            // Unedited, the page comes back as it was.
            file.SetPosition(0);
            std::optional<TTextureBytes> same =
                ReadRegionImport(page.content, page.texture, kHub, format, file);
            ASSERT_TRUE(same);
            EXPECT_TRUE(*same == ReadTextureBytes(page.content, page.texture));

            // Edited: the page's new bytes differ in the region's pixels alone.
            Bytes edited = page.Region(kHub);
            for (uint8_t& b : edited) {
                b = static_cast<uint8_t>(paletted ? b ^ 0x5A : 0); // black RGB565 is exact
            }
            TMemoryStream editedFile;
            if (paletted) {
                editedFile = IndexedFile(edited, GreyPalette(), 4, 4, format);
            } else {
                TMemoryStream words = StreamOf(edited);
                ConvertersOf(format).FromRgb565(words, editedFile, 4, 4);
                editedFile.SetPosition(0);
            }
            ASSERT_TRUE(ImportRegion(page.content, page.texture, kHub, format, editedFile));
            EXPECT_EQ(page.Region(kHub), edited);
            Bytes expected = before;
            CopyRegionIn(edited.data(), page.texture, kHub, expected.data() + kPixData);
            EXPECT_EQ(page.All(), expected);
        }
    }
}

TEST(TextureRegions, APalettedRegionKeepsThePalette) {
    TPage page(true);
    const Bytes before = page.All();
    const Bytes indices = page.Region(kHub);
    const Bytes grey = GreyPalette();
    // Entries the image does not use may differ (a file that holds the colours it uses): its
    // indices come in as they are.
    Bytes trimmed(768, 0);
    for (const uint8_t i : indices) {
        std::copy_n(grey.begin() + 3 * i, 3, trimmed.begin() + 3 * i);
    }
    EXPECT_EQ(ErrorOf(page, IndexedFile(indices, trimmed, 4, 4)), "");

    // Other colours at the entries it uses: entry i shows grey i + 1. Refused without a remap,
    // declined when the user says no, else mapped onto the page's palette.
    Bytes shifted(768);
    for (int i = 0; i < 768; ++i) {
        shifted[static_cast<size_t>(i)] = static_cast<uint8_t>(i / 3 + 1);
    }
    EXPECT_EQ(ErrorOf(page, IndexedFile(indices, shifted, 4, 4)), SRegionPaletteDiffers);
    std::string asked;
    TMemoryStream file = IndexedFile(indices, shifted, 4, 4);
    EXPECT_FALSE(ReadRegionImport(page.content, page.texture, kHub, TImageFormat::Tga, file,
                                  TRemapChoice::Asking([&](const std::string& refusal) {
                                      asked = refusal;
                                      return std::nullopt;
                                  })));
    EXPECT_EQ(asked, SRegionPaletteDiffers);
    file.SetPosition(0);
    ASSERT_TRUE(ImportRegion(page.content, page.texture, kHub, TImageFormat::Tga, file,
                             TRemapMethod::Nearest));
    Bytes expected = before;
    Bytes lighter = indices;
    for (uint8_t& i : lighter) {
        i = static_cast<uint8_t>(i + 1);
    }
    CopyRegionIn(lighter.data(), page.texture, kHub, expected.data() + kPixData);
    EXPECT_EQ(page.All(), expected) << "the colours of the image, the palette as it was";

    // A true-colour image needs a remap as on a whole page, and keeps its colours by it.
    TPage fresh(true);
    TMemoryStream words;
    for (const uint8_t i : indices) {
        const uint16_t grey = i % 2 == 0 ? 0x8410 : 0x0000; // 128, 128, 128 or black
        words.WriteBuffer(&grey, 2);
    }
    words.SetPosition(0);
    TMemoryStream trueColour;
    Rgb565ToTga(words, trueColour, 4, 4);
    trueColour.SetPosition(0);
    EXPECT_EQ(ErrorOf(fresh, trueColour), "Unsupported image file (required: Uncompressed PAL888)");
    trueColour.SetPosition(0);
    const std::optional<TTextureBytes> mapped = ReadRegionImport(
        fresh.content, fresh.texture, kHub, TImageFormat::Tga, trueColour, TRemapMethod::Dither);
    ASSERT_TRUE(mapped);
    Bytes region(16);
    CopyRegionOut(mapped->Pixels.Memory(), fresh.texture, kHub, region.data());
    for (size_t k = 0; k < 16; ++k) {
        EXPECT_EQ(region[k], indices[k] % 2 == 0 ? 128 : 0) << k;
    }
    // The wrong size is refused before anything else, as a page import refuses it.
    EXPECT_EQ(ErrorOf(fresh, IndexedFile(Bytes(9, 1), grey, 3, 3)),
              "Unsupported image size (required: 4x4)");
}

TEST(TextureRegions, OverlappingRegionsCombineUnlessTheyChangeOnePixelDifferently) {
    TPage page(false);
    const TTextureRegion left{0, 0, 4, 8};
    const TTextureRegion right{4, 0, 4, 8};
    const TTextureRegion centre{2, 2, 4, 4};
    const auto pixelsOf = [&](const TTextureRegion& r) { return StreamOf(page.Region(r)); };
    const auto setPixel = [](TMemoryStream& s, const TTextureRegion& r, int x, int y,
                             uint16_t value) {
        const size_t at = 2 * static_cast<size_t>((y - r.Top) * r.Width + (x - r.Left));
        s.Memory()[at] = static_cast<uint8_t>(value);
        s.Memory()[at + 1] = static_cast<uint8_t>(value >> 8);
    };
    const Bytes before = page.All();
    const TPodTextures textures = {page.texture};
    TRegionBatchImport batch(page.content, textures);
    // The centre changes pixel 3,3 (inside the left region too) and 5,5 (the right's); left and
    // right keep the pixels they were exported with, and the right one changes 7,7 as well.
    TMemoryStream centreImage = pixelsOf(centre);
    setPixel(centreImage, centre, 3, 3, 0x1234);
    setPixel(centreImage, centre, 5, 5, 0x5678);
    TMemoryStream rightImage = pixelsOf(right);
    setPixel(rightImage, right, 7, 7, 0x9ABC);
    setPixel(rightImage, right, 5, 5, 0x5678); // the same change as the centre's
    batch.Add(0, left, "left.tga", pixelsOf(left));
    batch.Add(0, centre, "centre.tga", centreImage);
    batch.Add(0, right, "right.tga", rightImage);
    EXPECT_EQ(batch.Changed(), 2u);
    EXPECT_EQ(batch.Unchanged(), 1u);

    // A second change of 3,3 to another value is refused, naming both images, and leaves the
    // batch as it was.
    TMemoryStream other = pixelsOf(left);
    setPixel(other, left, 0, 0, 0x0001);
    setPixel(other, left, 3, 3, 0x4321);
    try {
        batch.Add(0, left, "other.tga", other);
        ADD_FAILURE() << "no conflict raised";
    } catch (const EStreamError& e) {
        EXPECT_STREQ(e.what(), "Two images change pixel 3,3 of texture 0 differently: "
                               "centre.tga and other.tga");
    }
    EXPECT_THROW(batch.Add(0, left, "short.tga", StreamOf(Bytes(10))), EStreamError);
    EXPECT_EQ(page.All(), before) << "nothing is written before Write";
    batch.Write();

    Bytes expected = before;
    const auto put = [&](int x, int y, uint16_t value) {
        const size_t at = kPixData + 2 * static_cast<size_t>(y * kSide + x);
        expected[at] = static_cast<uint8_t>(value);
        expected[at + 1] = static_cast<uint8_t>(value >> 8);
    };
    put(3, 3, 0x1234);
    put(5, 5, 0x5678);
    put(7, 7, 0x9ABC);
    EXPECT_EQ(page.All(), expected);
}

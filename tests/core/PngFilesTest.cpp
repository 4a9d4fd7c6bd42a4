// The PNG converters as stream converters: they read from the image's position up to the file's
// end marker and no further, refuse a file that breaks off or is damaged as not the PNG the
// texture needs (writing nothing), and let a destination's write error through as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "imaging/PodUtils.h"
#include "support/StreamBytes.h"

using namespace fixtures;

namespace {

constexpr int32_t kSide = 16;

// Our PNG of a direct-colour or paletted texture.
Bytes PngOf(const Bytes& texture, const Bytes& palette) {
    auto pixels = StreamOf(texture);
    auto entries = StreamOf(palette);
    TMemoryStream file;
    palette.empty() ? Rgb565ToPng(pixels, file, kSide, kSide)
                    : Pal8ToPng(pixels, entries, file, kSide, kSide);
    return BytesOf(file);
}

// RGB565 words: widening to 8 bits a channel and narrowing back gives every word back.
Bytes Rgb565Texture() {
    return RandomBytes(size_t{2} * kSide * kSide, 7);
}

// A stream that takes no byte: a full disk.
class TFullStream : public TStream {
public:
    int32_t Read(void*, int32_t) override { return 0; }
    int32_t Write(const void*, int32_t) override { return 0; }
    int32_t Seek(int32_t, uint16_t) override { return 0; }
    void SetSize(int32_t) override {}
};

} // namespace

TEST(PngFiles, ReadFromThePositionUpToTheEndMarker) {
    for (const bool paletted : {false, true}) {
        SCOPED_TRACE(paletted ? "paletted" : "direct colour");
        const Bytes texture = paletted ? RandomBytes(kSide * kSide, 1) : Rgb565Texture();
        const Bytes palette = paletted ? RandomBytes(768, 2) : Bytes{};
        const Bytes png = PngOf(texture, palette);
        Bytes file = {0xAA, 0xBB, 0xCC};
        file.resize(3 + png.size());
        std::copy(png.begin(), png.end(), file.begin() + 3);
        file.push_back(0xDD);

        auto image = StreamOf(file);
        image.SetPosition(3);
        TMemoryStream pixels;
        TMemoryStream entries;
        paletted ? PngToPal8(image, pixels, entries, kSide, kSide)
                 : PngToRgb565(image, pixels, kSide, kSide);

        EXPECT_EQ(BytesOf(pixels), texture);
        EXPECT_EQ(BytesOf(entries), palette);
        EXPECT_EQ(image.GetPosition(), static_cast<int32_t>(3 + png.size()));
    }
}

struct DamageCase {
    const char* label;
    std::function<void(Bytes&)> damage;
};

class PngFilesDamaged : public ::testing::TestWithParam<DamageCase> {};

TEST_P(PngFilesDamaged, AreRefusedAsNotTheKindAndWriteNothing) {
    for (const bool paletted : {false, true}) {
        SCOPED_TRACE(paletted ? "paletted" : "direct colour");
        Bytes file = PngOf(paletted ? RandomBytes(kSide * kSide, 3) : Rgb565Texture(),
                           paletted ? RandomBytes(768, 4) : Bytes{});
        GetParam().damage(file);
        auto image = StreamOf(file);
        TMemoryStream pixels;
        TMemoryStream palette;
        const std::string error = ErrorOf([&] {
            paletted ? PngToPal8(image, pixels, palette, kSide, kSide)
                     : PngToRgb565(image, pixels, kSide, kSide);
        });
        EXPECT_EQ(error, paletted ? "Unsupported image file (required: 8-bit indexed PNG)"
                                  : "Unsupported image file (required: 8-bit RGB PNG)");
        EXPECT_EQ(pixels.Size(), 0);
        EXPECT_EQ(palette.Size(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PngFilesDamaged,
    ::testing::Values(DamageCase{"Empty", [](Bytes& f) { f.clear(); }},
                      DamageCase{"SignatureOnly", [](Bytes& f) { f.resize(8); }},
                      DamageCase{"CutInTheImageData", [](Bytes& f) { f.resize(f.size() - 20); }},
                      DamageCase{"CutInTheEndMarker", [](Bytes& f) { f.resize(f.size() - 1); }},
                      // A byte of the header's width: the header's CRC no longer matches.
                      DamageCase{"HeaderChecksumWrong", [](Bytes& f) { f[19] ^= 1; }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(PngFiles, AWriteErrorOfTheDestinationPassesAsItIs) {
    auto pixels = StreamOf(Rgb565Texture());
    TFullStream full;
    EXPECT_EQ(ErrorOf([&] { Rgb565ToPng(pixels, full, kSide, kSide); }), "Stream write error");
}

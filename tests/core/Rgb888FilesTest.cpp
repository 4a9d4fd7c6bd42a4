// True-colour files read in full 8 bits a channel for a remap: 24 and 32-bit TGA and BMP in
// both row orders, the 32-bit BMP's bit fields in a 40-byte and a longer header, the fourth
// byte dropped, and the refusals. The 24-bit forms share their reader with the direct-colour
// importers, whose own suite holds them to the narrowing rules.

#include <gtest/gtest.h>

#include <string>

#include "imaging/PodUtils.h"
#include "support/ImageFiles.h"
#include "support/StreamBytes.h"

namespace {

using namespace fixtures;

// A 2 x 2 image, top row first: blue, green, red bytes whose low bits RGB565 would drop.
const Bytes TopLeft = {0x01, 0x12, 0x23};
const Bytes TopRight = {0x34, 0x45, 0x56};
const Bytes BottomLeft = {0x67, 0x78, 0x89};
const Bytes BottomRight = {0x9A, 0xAB, 0xBC};

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

Bytes WithFourth(const Bytes& bgr, uint8_t fourth) {
    return Join({bgr, {fourth}});
}

const Bytes Expected = Join({TopLeft, TopRight, BottomLeft, BottomRight});

// Pixel rows of the 2 x 2 image: stored top row first or bottom row first, each pixel 3 bytes
// or 4 (a varying fourth byte), each row followed by padding bytes.
Bytes Rows(bool topDown, int bytesPerPixel, size_t padding) {
    const auto pixel = [&](const Bytes& bgr, uint8_t fourth) {
        return bytesPerPixel == 4 ? WithFourth(bgr, fourth) : bgr;
    };
    const Bytes pad(padding, 0xEE);
    const Bytes top = Join({pixel(TopLeft, 0x00), pixel(TopRight, 0x80), pad});
    const Bytes bottom = Join({pixel(BottomLeft, 0xFF), pixel(BottomRight, 0x7F), pad});
    return topDown ? Join({top, bottom}) : Join({bottom, top});
}

Bytes Tga(uint8_t depth, uint8_t descriptor) {
    TgaHeaderFields h;
    h.imageType = 2;
    h.width = 2;
    h.height = 2;
    h.depth = depth;
    h.descriptor = descriptor;
    h.idLength = 3;
    return Join({TgaHeader(h), {9, 9, 9}, Rows((descriptor & 0x20) != 0, depth / 8, 0)});
}

// A 2 x 2 BMP; masks, when given, are written right after the first 40 bytes of an information
// header of infoSize bytes (inside it when it is longer).
Bytes Bmp(uint16_t bitCount, int32_t height, uint32_t compression = 0, size_t infoSize = 40,
          std::initializer_list<uint32_t> masks = {}) {
    BmpHeaderFields h;
    h.biSize = static_cast<uint32_t>(infoSize);
    h.width = 2;
    h.height = height;
    h.bitCount = bitCount;
    h.compression = compression;
    Bytes b = BmpHeaders(h, infoSize);
    size_t at = 54;
    for (const uint32_t mask : masks) {
        if (at + 4 > b.size()) {
            b.resize(at + 4);
        }
        Put32(b, at, mask);
        at += 4;
    }
    Put32(b, 10, static_cast<uint32_t>(b.size()));
    const Bytes rows = Rows(height < 0, bitCount / 8, bitCount == 24 ? 2 : 0);
    b.insert(b.end(), rows.begin(), rows.end());
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    return b;
}

using Importer = void (*)(TStream&, TStream&, int32_t, int32_t);

std::string Import(Importer importer, const Bytes& file, Bytes& out, int32_t side = 2) {
    auto source = StreamOf(file);
    TMemoryStream pixels;
    const std::string message = ErrorOf([&] { importer(source, pixels, side, side); });
    out = BytesOf(pixels);
    return message;
}

constexpr uint32_t BiBitFields = 3;
constexpr uint32_t RedMask = 0x00FF0000;
constexpr uint32_t GreenMask = 0x0000FF00;
constexpr uint32_t BlueMask = 0x000000FF;

const std::string Refused = "Unsupported image file (required: Uncompressed RGB888 or RGBA8888)";

} // namespace

TEST(Rgb888Import, ReadsEveryTrueColourFormInFullTopRowFirst) {
    struct Case {
        const char* label;
        Importer importer;
        Bytes file;
    };
    const Case cases[] = {
        {"TGA 24, bottom-up", TgaToRgb888, Tga(24, 0x00)},
        {"TGA 24, top-down", TgaToRgb888, Tga(24, 0x20)},
        {"TGA 32 with 8 alpha bits, bottom-up", TgaToRgb888, Tga(32, 0x08)},
        {"TGA 32 with 8 alpha bits, top-down", TgaToRgb888, Tga(32, 0x28)},
        {"TGA 32 without alpha bits", TgaToRgb888, Tga(32, 0x00)},
        {"BMP 24, padded rows, bottom-up", BmpToRgb888, Bmp(24, 2)},
        {"BMP 24, top-down", BmpToRgb888, Bmp(24, -2)},
        {"BMP 32, bottom-up", BmpToRgb888, Bmp(32, 2)},
        {"BMP 32, top-down", BmpToRgb888, Bmp(32, -2)},
        {"BMP 32 bit fields after a 40-byte header", BmpToRgb888,
         Bmp(32, 2, BiBitFields, 40, {RedMask, GreenMask, BlueMask})},
        {"BMP 32 bit fields inside a 124-byte header", BmpToRgb888,
         Bmp(32, -2, BiBitFields, 124, {RedMask, GreenMask, BlueMask, 0xFF000000})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Bytes out;
        EXPECT_EQ(Import(c.importer, c.file, out), "");
        EXPECT_EQ(out, Expected);
    }
}

TEST(Rgb888Import, RefusesOtherFormsAndSizesWritingNothing) {
    TgaHeaderFields rle;
    rle.imageType = 10;
    rle.width = rle.height = 2;
    rle.depth = 24;
    struct Case {
        const char* label;
        Importer importer;
        Bytes file;
        std::string message;
        int32_t side = 2;
    };
    const Case cases[] = {
        {"TGA 16", TgaToRgb888, Tga(16, 0x00), Refused},
        {"TGA 24 with alpha bits", TgaToRgb888, Tga(24, 0x08), Refused},
        {"TGA 32 right to left", TgaToRgb888, Tga(32, 0x18), Refused},
        {"TGA run-length encoded", TgaToRgb888, TgaHeader(rle), Refused},
        {"TGA of another size", TgaToRgb888, Tga(32, 0x08),
         "Unsupported image size (required: 3x3)", 3},
        {"BMP 8", BmpToRgb888, Bmp(8, 2), Refused},
        {"BMP 24 with bit fields", BmpToRgb888, Bmp(24, 2, BiBitFields), Refused},
        {"BMP 32 with red and blue swapped", BmpToRgb888,
         Bmp(32, 2, BiBitFields, 40, {BlueMask, GreenMask, RedMask}), Refused},
        {"BMP 32 run-length encoded", BmpToRgb888, Bmp(32, 2, 1), Refused},
        {"not a bitmap", BmpToRgb888, Tga(24, 0),
         "Unsupported image file (required: Windows Bitmap)"},
        {"BMP of another size", BmpToRgb888, Bmp(32, -2), "Unsupported image size (required: 3x3)",
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Bytes out;
        EXPECT_EQ(Import(c.importer, c.file, out, c.side), c.message);
        EXPECT_TRUE(out.empty());
    }
}

TEST(Rgb888Import, PngGivesTheWidenedColoursOfOurOwnExport) {
    if (!PngAvailable()) {
        GTEST_SKIP() << "this build has no PNG";
    }
    const Bytes words = Rgb565Bytes({0xF800, 0x07E0, 0x001F, 0xFFFF});
    auto texture = StreamOf(words);
    TMemoryStream png;
    Rgb565ToPng(texture, png, 2, 2);
    Bytes out;
    EXPECT_EQ(Import(PngToRgb888, BytesOf(png), out), "");
    EXPECT_EQ(out, (Bytes{0, 0, 248, 0, 252, 0, 248, 0, 0, 248, 252, 248}));
}

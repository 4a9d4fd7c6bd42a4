// Our image files against an independent reader and writer: every exported form (TGA, BMP and
// PNG) is read back with Qt's image readers (colour-mapped TGA, which Qt cannot read, with a
// reader of its own here) and compared pixel by pixel (every pixel of a non-square texture has
// its own colour, so row order, channel order and padding faults all show), and BMP and PNG
// files written by Qt are imported and compared the same way.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "imaging/PodUtils.h"
#include "platform/MemoryStream.h"
#include "support/StreamBytes.h"

namespace {

using namespace fixtures;

struct Size {
    int32_t width, height;
};
const Size Sizes[] = {{5, 3}, {1, 4}, {3, 1}, {7, 2}};

// Qt's TGA reader takes only files that end in the 26-byte TGA 2.0 footer, which our files
// (plain TGA, nothing after the pixels) do not carry. An empty footer (no extension or
// developer area) changes nothing of the image, so it is added here before Qt reads a TGA.
QByteArray ForQt(const TMemoryStream& file, const char* format) {
    QByteArray data(reinterpret_cast<const char*>(file.Memory()), file.Size());
    if (QByteArray(format) == "TGA") {
        data.append(QByteArray(8, '\0'));
        data.append("TRUEVISION-XFILE.", 17);
        data.append('\0');
    }
    return data;
}

// A reader of the one TGA form Qt cannot read, written from the TGA layout alone: colour-mapped
// (image type 1) 8-bit indices with a map of 24-bit entries (blue, green, red) starting at its
// first entry index. After the 18-byte header come the image ID, the map, then the rows from
// the bottom unless descriptor bit 5 puts the top first, each from the right when bit 4 is set.
// A null image for any other form or a short file.
QImage ReadColourMappedTga(const QByteArray& data) {
    const auto byte = [&](qsizetype at) { return static_cast<uint8_t>(data[at]); };
    const auto word = [&](qsizetype at) { return byte(at) | byte(at + 1) << 8; };
    if (data.size() < 18 || byte(1) != 1 || byte(2) != 1 || byte(7) != 24 || byte(16) != 8) {
        return {};
    }
    const int first = word(3);
    const int length = word(5);
    const int width = word(12);
    const int height = word(14);
    const uint8_t descriptor = byte(17);
    const qsizetype map = 18 + byte(0);
    const qsizetype pixels = map + 3 * qsizetype{length};
    if (first + length > 256 || data.size() < pixels + qsizetype{width} * height) {
        return {};
    }
    QImage image(width, height, QImage::Format_Indexed8);
    QList<QRgb> colours(first + length, qRgb(0, 0, 0));
    for (int k = 0; k < length; ++k) {
        const qsizetype at = map + 3 * k;
        colours[first + k] = qRgb(byte(at + 2), byte(at + 1), byte(at));
    }
    image.setColorTable(colours);
    for (int row = 0; row < height; ++row) {
        const int y = (descriptor & 0x20) != 0 ? row : height - 1 - row;
        for (int column = 0; column < width; ++column) {
            const int x = (descriptor & 0x10) != 0 ? width - 1 - column : column;
            image.setPixel(x, y, byte(pixels + qsizetype{row} * width + column));
        }
    }
    return image;
}

QImage ReadWithQt(const TMemoryStream& file, const char* format) {
    return QImage::fromData(ForQt(file, format), format);
}

Bytes SaveWithQt(const QImage& image, const char* format) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return Bytes(data.begin(), data.end());
}

// A distinct RGB565 word for every pixel; channels vary with x and y in different ways.
uint16_t WordAt(int x, int y) {
    const unsigned red = (x * 7 + y * 3 + 1) & 0x1F;
    const unsigned green = (y * 11 + x * 2 + 5) & 0x3F;
    const unsigned blue = (x * 5 + y * 13 + 9) & 0x1F;
    return static_cast<uint16_t>(red << 11 | green << 5 | blue);
}

// The 8-bit colour a word widens to: shifts only, low bits zero.
QRgb Widened(uint16_t p) {
    return qRgb((p & 0xF800) >> 8, (p & 0x07E0) >> 3, (p & 0x001F) << 3);
}

Bytes Rgb565Texture(const Size& s) {
    Bytes b;
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            const uint16_t p = WordAt(x, y);
            b.push_back(static_cast<uint8_t>(p));
            b.push_back(static_cast<uint8_t>(p >> 8));
        }
    }
    return b;
}

uint8_t IndexAt(int x, int y) {
    return static_cast<uint8_t>((x * 37 + y * 101 + 3) & 0xFF);
}

Bytes Pal8Indices(const Size& s) {
    Bytes b;
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            b.push_back(IndexAt(x, y));
        }
    }
    return b;
}

// Entry i as red, green, blue: each channel a different function of i.
Bytes Palette() {
    Bytes p(768);
    for (int i = 0; i < 256; ++i) {
        p[3 * i + 0] = static_cast<uint8_t>(i);
        p[3 * i + 1] = static_cast<uint8_t>(255 - i);
        p[3 * i + 2] = static_cast<uint8_t>(i * 5 + 17);
    }
    return p;
}

// Our export of a texture as a file of the format ("TGA", "BMP" or "PNG"); palette empty for a
// direct-colour texture.
TMemoryStream Exported(const char* format, const Bytes& texture, const Bytes& palette,
                       const Size& s) {
    auto pixels = StreamOf(texture);
    auto paletteSource = StreamOf(palette);
    const bool paletted = !palette.empty();
    TMemoryStream file;
    if (QByteArray(format) == "PNG") {
        paletted ? Pal8ToPng(pixels, paletteSource, file, s.width, s.height)
                 : Rgb565ToPng(pixels, file, s.width, s.height);
    } else if (QByteArray(format) == "BMP") {
        paletted ? Pal8ToBmp(pixels, paletteSource, file, s.width, s.height)
                 : Rgb565ToBmp(pixels, file, s.width, s.height);
    } else {
        paletted ? Pal8ToTga(pixels, paletteSource, file, s.width, s.height)
                 : Rgb565ToTga(pixels, file, s.width, s.height);
    }
    return file;
}

// Our import of a BMP or PNG file into a texture's pixels (and palette when paletted).
void Imported(const char* format, const Bytes& file, bool paletted, const Size& s,
              TMemoryStream& pixels, TMemoryStream& palette) {
    auto source = StreamOf(file);
    if (QByteArray(format) == "PNG") {
        paletted ? PngToPal8(source, pixels, palette, s.width, s.height)
                 : PngToRgb565(source, pixels, s.width, s.height);
        return;
    }
    paletted ? BmpToPal8(source, pixels, palette, s.width, s.height)
             : BmpToRgb565(source, pixels, s.width, s.height);
}

QRgb PaletteColour(const Bytes& palette, int i) {
    return qRgb(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]);
}

void ExpectPixels(const QImage& image, const Size& s, const std::function<QRgb(int, int)>& want) {
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.width(), s.width);
    ASSERT_EQ(image.height(), s.height);
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            EXPECT_EQ(image.pixel(x, y) & 0xFFFFFF, want(x, y) & 0xFFFFFF) << x << "," << y;
        }
    }
}

} // namespace

TEST(ImageInterop, QtReadsOurTrueColourFiles) {
    for (const Size& s : Sizes) {
        for (const char* format : {"TGA", "BMP", "PNG"}) {
            SCOPED_TRACE(testing::Message() << format << " " << s.width << "x" << s.height);
            ExpectPixels(ReadWithQt(Exported(format, Rgb565Texture(s), {}, s), format), s,
                         [](int x, int y) { return Widened(WordAt(x, y)); });
        }
    }
}

TEST(ImageInterop, QtReadsOurPalettedBmpAndPngFiles) {
    const Bytes palette = Palette();
    for (const Size& s : Sizes) {
        for (const char* format : {"BMP", "PNG"}) {
            SCOPED_TRACE(testing::Message() << format << " " << s.width << "x" << s.height);
            const QImage image = ReadWithQt(Exported(format, Pal8Indices(s), palette, s), format);
            ExpectPixels(image, s,
                         [&](int x, int y) { return PaletteColour(palette, IndexAt(x, y)); });
            // Qt keeps the indices too: they pass through unchanged.
            ASSERT_EQ(image.format(), QImage::Format_Indexed8);
            EXPECT_EQ(image.pixelIndex(s.width - 1, 0), IndexAt(s.width - 1, 0));
        }
    }
}

// Qt 6.4's TGA reader does not read colour-mapped files: the test-side reader does.
TEST(ImageInterop, OurPalettedTgaFilesReadAsTheyShould) {
    const Bytes palette = Palette();
    for (const Size& s : Sizes) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        const TMemoryStream file = Exported("TGA", Pal8Indices(s), palette, s);
        const QImage image = ReadColourMappedTga(
            QByteArray(reinterpret_cast<const char*>(file.Memory()), file.Size()));
        ExpectPixels(image, s, [&](int x, int y) { return PaletteColour(palette, IndexAt(x, y)); });
        ASSERT_EQ(image.format(), QImage::Format_Indexed8);
        EXPECT_EQ(image.pixelIndex(s.width - 1, 0), IndexAt(s.width - 1, 0));
    }
}

TEST(ImageInterop, TrueColourFilesWrittenByQtImport) {
    for (const Size& s : Sizes) {
        // Full 8-bit channels, low bits set, so narrowing has something to drop.
        QImage image(s.width, s.height, QImage::Format_RGB32);
        const auto colourAt = [](int x, int y) {
            return qRgb((x * 53 + y * 7 + 3) & 0xFF, (y * 71 + x * 29 + 6) & 0xFF,
                        (x * 97 + y * 41 + 255) & 0xFF);
        };
        for (int y = 0; y < s.height; ++y) {
            for (int x = 0; x < s.width; ++x) {
                image.setPixel(x, y, colourAt(x, y));
            }
        }
        for (const char* format : {"BMP", "PNG"}) {
            SCOPED_TRACE(testing::Message() << format << " " << s.width << "x" << s.height);
            TMemoryStream pixels;
            TMemoryStream palette;
            Imported(format, SaveWithQt(image, format), false, s, pixels, palette);
            const Bytes words = BytesOf(pixels);
            ASSERT_EQ(words.size(), static_cast<size_t>(2 * s.width * s.height));
            for (int y = 0; y < s.height; ++y) {
                for (int x = 0; x < s.width; ++x) {
                    const QRgb c = colourAt(x, y);
                    const int want = (qRed(c) >> 3) << 11 | (qGreen(c) >> 2) << 5 | (qBlue(c) >> 3);
                    const size_t at = 2 * static_cast<size_t>(y * s.width + x);
                    EXPECT_EQ(words[at] | words[at + 1] << 8, want) << x << "," << y;
                }
            }
        }
    }
}

TEST(ImageInterop, PalettedFilesWrittenByQtImport) {
    const Bytes palette = Palette();
    // Qt writes 8-bit BMP files from 17 colours up; fewer give 4-bit files, which BMP import
    // refuses. Its PNG files of 16 colours or fewer hold 4-bit indices, which PNG import takes.
    const std::pair<const char*, int> cases[] = {
        {"BMP", 17}, {"BMP", 256}, {"PNG", 16}, {"PNG", 17}, {"PNG", 256}};
    for (const auto& [format, colours] : cases) {
        for (const Size& s : Sizes) {
            SCOPED_TRACE(testing::Message()
                         << format << " " << colours << " colours " << s.width << "x" << s.height);
            QImage image(s.width, s.height, QImage::Format_Indexed8);
            image.setColorCount(colours);
            for (int i = 0; i < colours; ++i) {
                image.setColor(i, PaletteColour(palette, i));
            }
            for (int y = 0; y < s.height; ++y) {
                for (int x = 0; x < s.width; ++x) {
                    image.setPixel(x, y, IndexAt(x, y) % colours);
                }
            }
            TMemoryStream pixels;
            TMemoryStream paletteOut;
            Imported(format, SaveWithQt(image, format), true, s, pixels, paletteOut);

            Bytes wantIndices = Pal8Indices(s);
            for (auto& index : wantIndices) {
                index = static_cast<uint8_t>(index % colours);
            }
            EXPECT_EQ(BytesOf(pixels), wantIndices);
            Bytes wantPalette(768, 0);
            std::copy_n(palette.begin(), 3 * colours, wantPalette.begin());
            EXPECT_EQ(BytesOf(paletteOut), wantPalette);
        }
    }
}

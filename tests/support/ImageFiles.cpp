/*
 * Builds TGA and BMP files in memory, byte by byte at fixed offsets. TgaHeader and BmpHeaders lay
 * out the headers alone; the whole-file functions start from them and append any colour table,
 * then the rows from the last to the first. BmpStart fills in the file size and pixel offset that
 * BmpHeaders leaves at 0, and its row stride must agree with what PadRow later produces.
 */
#include "ImageFiles.h"

namespace fixtures {

// Fields go in one at a time because two 16-bit ones sit at odd offsets, 3 and 5, where a plain
// struct would be padded.
Bytes TgaHeader(const TgaHeaderFields& f) {
    Bytes b(18, 0);
    b[0] = f.idLength;
    b[1] = f.colorMapType;
    b[2] = f.imageType;
    Put16(b, 3, f.colorMapFirst);
    Put16(b, 5, f.colorMapLength);
    b[7] = f.colorMapEntrySize;
    Put16(b, 8, f.xOrigin);
    Put16(b, 10, f.yOrigin);
    Put16(b, 12, f.width);
    Put16(b, 14, f.height);
    b[16] = f.depth;
    b[17] = f.descriptor;
    return b;
}

Bytes BmpHeaders(const BmpHeaderFields& f, size_t infoSize, uint8_t fill) {
    // infoSize must be at least 40, since the fixed fields below reach byte 53.
    Bytes b(14 + infoSize, 0);
    b[0] = static_cast<uint8_t>(f.type[0]);
    b[1] = static_cast<uint8_t>(f.type[1]);
    Put32(b, 14, f.biSize);
    Put32(b, 18, static_cast<uint32_t>(f.width));
    // The cast keeps the bits of a negative height: -2 is stored as 0xFFFFFFFE.
    Put32(b, 22, static_cast<uint32_t>(f.height));
    Put16(b, 26, 1); // planes
    Put16(b, 28, f.bitCount);
    Put32(b, 30, f.compression);
    Put32(b, 34, f.sizeImage);
    Put32(b, 46, f.clrUsed);
    Put32(b, 50, f.clrImportant);
    // Runs only for a longer information header: infoSize 56 fills bytes 54 to 69.
    for (size_t at = 54; at < b.size(); ++at) {
        b[at] = fill;
    }
    return b;
}

Bytes Rgb565Bytes(std::initializer_list<uint16_t> pixels) {
    Bytes b;
    b.reserve(pixels.size() * 2);
    for (const uint16_t p : pixels) {
        b.push_back(static_cast<uint8_t>(p));
        b.push_back(static_cast<uint8_t>(p >> 8));
    }
    return b;
}

namespace {

// The stored blue, green and red of the RGB565 pixel at index.
void AppendWidened(Bytes& out, const Bytes& rgb565, size_t index) {
    // 0xF81F gives F8, 00, F8, and 0xFFFF gives F8, FC, F8, since the low bits stay 0.
    const uint32_t p = rgb565[2 * index] | rgb565[2 * index + 1] << 8;
    out.push_back(static_cast<uint8_t>((p & 0x001F) << 3));
    out.push_back(static_cast<uint8_t>((p & 0x07E0) >> 3));
    out.push_back(static_cast<uint8_t>((p & 0xF800) >> 8));
}

// The BMP headers of a bottom-up image of bitCount bits a pixel with colours table entries.
Bytes BmpStart(int width, int height, uint16_t bitCount, uint32_t colours) {
    // Row bytes rounded up to a multiple of 4: 5 pixels of 24 bits take 15 bytes, so the stride is
    // 16.
    const uint32_t stride = (static_cast<uint32_t>(width) * bitCount / 8 + 3) / 4 * 4;
    const uint32_t pixelsAt = 54 + 4 * colours;
    Bytes b = BmpHeaders({.width = width,
                          .height = height,
                          .bitCount = bitCount,
                          .clrUsed = colours,
                          .sizeImage = stride * static_cast<uint32_t>(height),
                          .clrImportant = colours});
    Put32(b, 2, pixelsAt + stride * static_cast<uint32_t>(height));
    Put32(b, 10, pixelsAt);
    return b;
}

void PadRow(Bytes& out, size_t rowStart) {
    // Counted from the start of the row, not of the file: the 54 header bytes are no multiple of
    // 4.
    while ((out.size() - rowStart) % 4 != 0) {
        out.push_back(0);
    }
}

} // namespace

Bytes TrueColourTga(const Bytes& rgb565, int width, int height) {
    // The origins are set because their defaults, 7 and 9, are not zero.
    Bytes b = TgaHeader({.imageType = 2,
                         .width = static_cast<uint16_t>(width),
                         .height = static_cast<uint16_t>(height),
                         .depth = 24,
                         .xOrigin = 0,
                         .yOrigin = 0});
    // y is signed so that the loop can end at -1.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            AppendWidened(b, rgb565, static_cast<size_t>(y) * width + x);
        }
    }
    return b;
}

Bytes TrueColourBmp(const Bytes& rgb565, int width, int height) {
    Bytes b = BmpStart(width, height, 24, 0);
    for (int y = height - 1; y >= 0; --y) {
        const size_t row = b.size();
        for (int x = 0; x < width; ++x) {
            AppendWidened(b, rgb565, static_cast<size_t>(y) * width + x);
        }
        PadRow(b, row);
    }
    return b;
}

Bytes ColourMappedTga(const Bytes& indices, const Bytes& palette, int width, int height) {
    Bytes b = TgaHeader({.colorMapType = 1,
                         .imageType = 1,
                         .colorMapLength = 256,
                         .colorMapEntrySize = 24,
                         .width = static_cast<uint16_t>(width),
                         .height = static_cast<uint16_t>(height),
                         .depth = 8,
                         .xOrigin = 0,
                         .yOrigin = 0});
    for (size_t k = 0; k < 256; ++k) {
        // palette must hold 768 bytes; its red, green, blue entries are turned round on the way.
        b.insert(b.end(), {palette[3 * k + 2], palette[3 * k + 1], palette[3 * k]});
    }
    for (int y = height - 1; y >= 0; --y) {
        const auto row = indices.begin() + static_cast<ptrdiff_t>(y) * width;
        b.insert(b.end(), row, row + width);
    }
    return b;
}

Bytes ColourMappedBmp(const Bytes& indices, const Bytes& palette, int width, int height) {
    Bytes b = BmpStart(width, height, 8, 256);
    for (size_t k = 0; k < 256; ++k) {
        b.insert(b.end(), {palette[3 * k + 2], palette[3 * k + 1], palette[3 * k], 0});
    }
    for (int y = height - 1; y >= 0; --y) {
        const size_t rowStart = b.size();
        const auto row = indices.begin() + static_cast<ptrdiff_t>(y) * width;
        b.insert(b.end(), row, row + width);
        PadRow(b, rowStart);
    }
    return b;
}

} // namespace fixtures

#pragma once
// Image file headers written field by field from the TGA and BMP layouts, apart from the
// converters' own header code, and RGB565 pixels as their stored bytes.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "LittleEndian.h"

namespace fixtures {

// The fields of an 18-byte TGA header.
struct TgaHeaderFields {
    uint8_t idLength = 0;
    uint8_t colorMapType = 0;
    uint8_t imageType = 0;
    uint16_t colorMapFirst = 0;
    uint16_t colorMapLength = 0;
    uint8_t colorMapEntrySize = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t depth = 0;
    uint8_t descriptor = 0;
    // By default values that no importer may look at.
    uint16_t xOrigin = 7;
    uint16_t yOrigin = 9;
};

Bytes TgaHeader(const TgaHeaderFields& fields);

// The fields of a BMP file header and information header.
struct BmpHeaderFields {
    std::string type = "BM";
    uint32_t biSize = 40;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t clrUsed = 0;
    uint32_t sizeImage = 0;
    uint32_t clrImportant = 0;
};

// The 14-byte file header and an information header of infoSize bytes (bytes past the 40
// standard ones hold fill); bfSize and bfOffBits are left 0 for the caller to set.
Bytes BmpHeaders(const BmpHeaderFields& fields, size_t infoSize = 40, uint8_t fill = 0);

// RGB565 pixels as their little-endian bytes.
Bytes Rgb565Bytes(std::initializer_list<uint16_t> pixels);

// Whole image files of a texture as the layouts define them, for comparing with what the
// program exports and for feeding its importers. Rows are stored from the bottom; colours go
// blue, green, red; RGB565 widens by shifts alone (low bits 0); a palette is 256 entries of
// red, green, blue.
// TGA type 2, 24 bits a pixel, origin and descriptor 0.
Bytes TrueColourTga(const Bytes& rgb565, int width, int height);
// BMP of 24 bits a pixel, each row padded with zeros to a multiple of 4 bytes.
Bytes TrueColourBmp(const Bytes& rgb565, int width, int height);
// TGA type 1: a colour map of 256 24-bit entries from entry 0, then 8-bit indices.
Bytes ColourMappedTga(const Bytes& indices, const Bytes& palette, int width, int height);
// BMP of 8 bits a pixel: a colour table of 256 entries (blue, green, red, 0), padded rows.
Bytes ColourMappedBmp(const Bytes& indices, const Bytes& palette, int width, int height);

} // namespace fixtures

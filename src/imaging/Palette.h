#pragma once
// The palette of paletted textures: 256 entries of red, green, blue, 768 bytes, shared by all
// pages of a directory. Image files and bitmaps hold each entry the other way round, as blue,
// green, red, with a fourth byte (zero) in BMP colour tables and bitmaps; the two swaps here
// are the only place an entry changes order.

#include <array>
#include <cstdint>

namespace imaging {

inline constexpr int32_t PaletteEntries = 256;
inline constexpr int32_t PaletteBytes = 3 * PaletteEntries; // red, green, blue

using TPalette = std::array<uint8_t, PaletteBytes>;

// count entries of red, green, blue -> blue, green, red, each entryBytes (3 or 4) after the
// last; a fourth byte is left as it is.
inline void RgbToBgrEntries(const uint8_t* rgb, int32_t count, uint8_t* bgr, int32_t entryBytes) {
    for (int32_t i = 0; i < count; ++i, rgb += 3, bgr += entryBytes) {
        bgr[0] = rgb[2];
        bgr[1] = rgb[1];
        bgr[2] = rgb[0];
    }
}

// count entries of blue, green, red, each entryBytes (3 or 4) after the last -> red, green, blue.
inline void BgrEntriesToRgb(const uint8_t* bgr, int32_t entryBytes, int32_t count, uint8_t* rgb) {
    for (int32_t i = 0; i < count; ++i, bgr += entryBytes, rgb += 3) {
        rgb[0] = bgr[2];
        rgb[1] = bgr[1];
        rgb[2] = bgr[0];
    }
}

} // namespace imaging

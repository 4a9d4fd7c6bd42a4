#pragma once
// The RGB565 channel rules of direct-colour textures: widening to 8 bits a channel by shifts
// alone (the low bits stay 0) and narrowing back by dropping the low bits (no rounding).
// Whole rows at a time, so the loops run at memory speed. Shared by every direct-colour
// converter (TGA, BMP, and the CLI's PNG), so that all forms widen and narrow alike.

#include <cstdint>

namespace imaging {

// width little-endian RGB565 words -> width pixels of blue, green, red bytes.
inline void ExpandRgb565Row(const uint8_t* words, uint8_t* bgr, int32_t width) {
    for (int32_t x = 0; x < width; ++x, words += 2, bgr += 3) {
        const unsigned p = words[0] | (words[1] << 8);
        bgr[0] = static_cast<uint8_t>((p & 0x001Fu) << 3);
        bgr[1] = static_cast<uint8_t>((p & 0x07E0u) >> 3);
        bgr[2] = static_cast<uint8_t>((p & 0xF800u) >> 8);
    }
}

// width pixels of blue, green, red bytes -> width little-endian RGB565 words.
inline void ReduceBgrRow(const uint8_t* bgr, uint8_t* words, int32_t width) {
    for (int32_t x = 0; x < width; ++x, bgr += 3, words += 2) {
        const unsigned p = ((bgr[2] >> 3u) << 11) | ((bgr[1] >> 2u) << 5) | (bgr[0] >> 3u);
        words[0] = static_cast<uint8_t>(p);
        words[1] = static_cast<uint8_t>(p >> 8);
    }
}

} // namespace imaging

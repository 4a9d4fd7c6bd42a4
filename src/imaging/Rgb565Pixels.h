#pragma once
// The RGB565 channel rules of direct-colour textures: widening to 8 bits a channel by shifts
// alone (the low bits stay 0) and narrowing back by dropping the low bits (no rounding).
// Whole rows at a time, so the loops run at memory speed: where the processor has AVX2, eight
// pixels a step. Shared by every direct-colour converter (TGA, BMP, PNG) and the preview, so
// that all forms widen and narrow alike.

#include <cstdint>

namespace imaging {

// width little-endian RGB565 words -> width pixels of blue, green, red bytes.
void ExpandRgb565Row(const uint8_t* words, uint8_t* bgr, int32_t width);
// width pixels of blue, green, red bytes -> width little-endian RGB565 words.
void ReduceBgrRow(const uint8_t* bgr, uint8_t* words, int32_t width);

// Both rules in their portable and AVX2 builds (the AVX2 ones only where HaveAvx2()), callable
// so that tests hold each to the same answers.
void ExpandRgb565RowPortable(const uint8_t* words, uint8_t* bgr, int32_t width);
void ExpandRgb565RowAvx2(const uint8_t* words, uint8_t* bgr, int32_t width);
void ReduceBgrRowPortable(const uint8_t* bgr, uint8_t* words, int32_t width);
void ReduceBgrRowAvx2(const uint8_t* bgr, uint8_t* words, int32_t width);

} // namespace imaging

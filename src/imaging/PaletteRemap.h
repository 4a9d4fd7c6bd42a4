#pragma once
// Mapping a true-colour image onto a paletted page's palette, which stays as it is: the other
// pages of the directory share it and keep their colours. Used where an image that is not
// 8-bit indexed comes to a paletted page and the user chose a remap.
//
// Nearest: each pixel takes the entry of the smallest "redmean" distance (NearestEntry.h says
// why that distance). For speed the entry is found once per cell of 8 x 8 x 8 colour levels,
// for the cell's centre, and kept for every later pixel of the cell; a pixel whose colour is
// a palette entry's takes that entry (the lowest index of equal ones), so unchanged parts of an
// edited page keep their indices' colours exactly.
// Dither: Floyd-Steinberg error diffusion, rows left to right, each pixel's colour plus the
// error it has received (rounded, each channel clamped to 0..255) mapped as Nearest maps it,
// and its error (that colour less the entry's) passed on: 7/16 to the right, 3/16 below left,
// 5/16 below, 1/16 below right, in sixteenths kept exactly.

#include <cstdint>

#include "imaging/Palette.h"

enum class TRemapMethod { Nearest, Dither };

// pixels: width x height pixels of blue, green, red, top row first (as TgaToRgb888 and its
// siblings give them); indices receives width x height bytes, top row first.
void RemapToPalette(const uint8_t* pixels, const imaging::TPalette& palette, TRemapMethod method,
                    uint8_t* indices, int32_t width, int32_t height);

namespace imaging {
// The same without the AVX2 instructions RemapToPalette uses where the processor has them, so
// that a test can hold the two to the same indices.
void RemapToPalettePortable(const uint8_t* pixels, const TPalette& palette, TRemapMethod method,
                            uint8_t* indices, int32_t width, int32_t height);
} // namespace imaging

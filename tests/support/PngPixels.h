#pragma once
// PNG files read with libpng's own reader, apart from the program's PNG code: what a PNG
// holds, to compare with the texture it was exported from.

#include <cstdint>

#include "LittleEndian.h"

namespace fixtures {

struct PngPixels {
    int width = 0;
    int height = 0;
    bool indexed = false;
    Bytes rgb;     // truecolour: red, green, blue of each pixel, rows from the top
    Bytes indices; // indexed: one index a pixel, rows from the top
    Bytes palette; // indexed: red, green, blue of each PLTE entry
};

// Reads an 8-bit truecolour (RGB) or 8-bit indexed PNG; raises std::runtime_error for any
// other form or a damaged file.
PngPixels ReadPng(const Bytes& file);

// An 8-bit indexed PNG written by libpng alone, as an editor saves a page of few colours:
// indices one a pixel (rows from the top), palette red, green, blue of `entries` entries.
Bytes IndexedPng(const Bytes& indices, const Bytes& palette, int entries, int width, int height);

// A valid 8-bit RGB PNG of width x height pixels (rgb: red, green, blue, rows from the top)
// whose compressed image data goes on past its rows with about extraZeros zero bytes more
// (whole 16 MiB runs, a hand-laid repeat of one compressed run, so that gigabytes cost
// megabytes and no time to make), its stream checksum right for all of it.
Bytes RgbPngWithExtraImageData(const Bytes& rgb, int width, int height, uint64_t extraZeros);

} // namespace fixtures

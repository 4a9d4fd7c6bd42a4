#pragma once
// PNG files read with libpng's own reader, apart from the program's PNG code: what a PNG
// holds, to compare with the texture it was exported from.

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

} // namespace fixtures

#pragma once
// The checks shared by the TGA and BMP targets: the input is an image file offered to the
// direct-colour and the paletted importer of one format, for textures of 128 x 128 and
// 256 x 256. A refusal (EStreamError) leaves both destinations empty; an accepted file gives
// exactly the texture's bytes, and exporting them and importing that file gives them back.

#include <array>

#include "FuzzSupport.h"
#include "platform/MemoryStream.h"
#include "platform/StreamErrors.h"
#include "support/StreamBytes.h"

namespace fuzz {

// One file format's converters (the PodUtils functions of that format).
struct TImageFormat {
    void (*ToRgb565)(TStream& image, TStream& pixels, int32_t width, int32_t height);
    void (*FromRgb565)(TStream& pixels, TStream& dest, int32_t width, int32_t height);
    void (*ToPal8)(TStream& image, TStream& pixels, TStream& palette, int32_t width,
                   int32_t height);
    void (*FromPal8)(TStream& pixels, TStream& palette, TStream& dest, int32_t width,
                     int32_t height);
};

inline void CheckDirectColour(const TImageFormat& format, const uint8_t* data, size_t size,
                              int32_t side) {
    TMemoryStream image = fixtures::StreamOf(data, size);
    TMemoryStream pixels;
    try {
        format.ToRgb565(image, pixels, side, side);
    } catch (const EStreamError&) {
        FUZZ_CHECK(pixels.Size() == 0);
        return;
    }
    FUZZ_CHECK(pixels.Size() == side * side * 2);
    pixels.SetPosition(0);
    TMemoryStream file;
    format.FromRgb565(pixels, file, side, side);
    file.SetPosition(0);
    TMemoryStream again;
    format.ToRgb565(file, again, side, side);
    FUZZ_CHECK(SameBytes(pixels, again));
}

inline void CheckPaletted(const TImageFormat& format, const uint8_t* data, size_t size,
                          int32_t side) {
    TMemoryStream image = fixtures::StreamOf(data, size);
    TMemoryStream pixels;
    TMemoryStream palette;
    try {
        format.ToPal8(image, pixels, palette, side, side);
    } catch (const EStreamError&) {
        FUZZ_CHECK(pixels.Size() == 0 && palette.Size() == 0);
        return;
    }
    FUZZ_CHECK(pixels.Size() == side * side && palette.Size() == 768);
    pixels.SetPosition(0);
    palette.SetPosition(0);
    TMemoryStream file;
    format.FromPal8(pixels, palette, file, side, side);
    file.SetPosition(0);
    TMemoryStream pixelsAgain;
    TMemoryStream paletteAgain;
    format.ToPal8(file, pixelsAgain, paletteAgain, side, side);
    FUZZ_CHECK(SameBytes(pixels, pixelsAgain) && SameBytes(palette, paletteAgain));
}

inline void CheckImporters(const TImageFormat& format, const uint8_t* data, size_t size) {
    if (size > 64 * 1024 * 1024) {
        return;
    }
    for (const int32_t side : {128, 256}) {
        CheckDirectColour(format, data, size, side);
        CheckPaletted(format, data, size, side);
    }
}

} // namespace fuzz

#pragma once
// The checks shared by the TGA and BMP targets: the input is an image file offered to the
// direct-colour and the paletted importer of one format, for textures of 128 x 128 and
// 256 x 256. A refusal (EStreamError) leaves both destinations empty; an accepted file gives
// exactly the texture's bytes, and exporting them and importing that file gives them back.
// The true-colour reader of the remap (shared by the PNG target) gives 3 bytes a pixel or
// nothing, and its pixels remap the same with and without AVX2.

#include <array>

#include <vector>

#include "FuzzSupport.h"
#include "imaging/PaletteRemap.h"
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
    void (*ToRgb888)(TStream& image, TStream& pixels, int32_t width, int32_t height);
};

using TTrueColorReader = void (*)(TStream& image, TStream& pixels, int32_t width, int32_t height);

inline void CheckTrueColour(TTrueColorReader reader, const uint8_t* data, size_t size,
                            int32_t side) {
    TMemoryStream image = fixtures::StreamOf(data, size);
    TMemoryStream pixels;
    try {
        reader(image, pixels, side, side);
    } catch (const EStreamError&) {
        FUZZ_CHECK(pixels.Size() == 0);
        return;
    }
    FUZZ_CHECK(pixels.Size() == side * side * 3);
    // A palette from the file's bytes, so that its colours are as arbitrary as the pixels.
    imaging::TPalette palette;
    for (size_t i = 0; i < palette.size(); ++i) {
        palette[i] = data[(i * 7919) % size];
    }
    for (const TRemapMethod method : {TRemapMethod::Nearest, TRemapMethod::Dither}) {
        std::vector<uint8_t> fast(static_cast<size_t>(side) * side);
        std::vector<uint8_t> portable(fast.size());
        RemapToPalette(pixels.Memory(), palette, method, fast.data(), side, side);
        imaging::RemapToPalettePortable(pixels.Memory(), palette, method, portable.data(), side,
                                        side);
        FUZZ_CHECK(fast == portable);
    }
}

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
        CheckTrueColour(format.ToRgb888, data, size, side);
    }
}

} // namespace fuzz

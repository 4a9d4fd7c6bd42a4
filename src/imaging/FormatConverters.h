#pragma once
// The converters of each image format, both ways, for both pixel forms, looked up by format:
// what the texture and region imports and exports call, whatever format the user chose.

#include <cstdint>

#include "imaging/ImageFormat.h"
#include "platform/Stream.h"

struct TFormatConverters {
    void (*FromRgb565)(TStream& pixels, TStream& dest, int32_t width, int32_t height);
    void (*FromPal8)(TStream& pixels, TStream& palette, TStream& dest, int32_t width,
                     int32_t height);
    void (*ToRgb565)(TStream& image, TStream& pixels, int32_t width, int32_t height);
    void (*ToPal8)(TStream& image, TStream& pixels, TStream& palette, int32_t width,
                   int32_t height);
    void (*ToRgb888)(TStream& image, TStream& pixels, int32_t width, int32_t height);
};

const TFormatConverters& ConvertersOf(TImageFormat format);

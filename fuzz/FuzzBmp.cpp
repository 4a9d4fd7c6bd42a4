// The BMP importers, direct-colour and paletted, over arbitrary files for textures of
// 128 x 128 and 256 x 256 (see ImageImport.h for the checks).

#include "ImageImport.h"
#include "imaging/PodUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::TImageFormat bmp{BmpToRgb565, Rgb565ToBmp, BmpToPal8, Pal8ToBmp,
                                        BmpToRgb888};
    fuzz::CheckImporters(bmp, data, size);
    return 0;
}

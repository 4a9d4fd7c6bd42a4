// The TGA importers, direct-colour and paletted, over arbitrary files for textures of
// 128 x 128 and 256 x 256 (see ImageImport.h for the checks).

#include "ImageImport.h"
#include "imaging/PodUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::TImageFormat tga{TgaToRgb565, Rgb565ToTga, TgaToPal8, Pal8ToTga,
                                        TgaToRgb888};
    fuzz::CheckImporters(tga, data, size);
    return 0;
}

// The PNG importer over arbitrary files (chunk CRCs made right first, see PngChecksums.h), for
// direct-colour and paletted textures of 128 x 128 and 256 x 256. A refusal leaves both
// destinations empty; an accepted file gives exactly the texture's bytes, and writing them as
// PNG and reading that file gives them back.

#include <vector>

#include "FuzzSupport.h"
#include "PngChecksums.h"
#include "cli/PngImages.h"
#include "platform/StreamErrors.h"

namespace {

void CheckImport(const std::vector<uint8_t>& png, bool paletted, int32_t side) {
    TMemoryStream pixels;
    TMemoryStream palette;
    try {
        PngToTexturePixels(png, paletted, side, side, pixels, palette);
    } catch (const EStreamError&) {
        FUZZ_CHECK(pixels.Size() == 0 && palette.Size() == 0);
        return;
    }
    FUZZ_CHECK(pixels.Size() == side * side * (paletted ? 1 : 2));
    FUZZ_CHECK(palette.Size() == (paletted ? 768 : 0));
    const std::vector<uint8_t> written = TexturePixelsToPng(pixels, palette, paletted, side, side);
    TMemoryStream pixelsAgain;
    TMemoryStream paletteAgain;
    PngToTexturePixels(written, paletted, side, side, pixelsAgain, paletteAgain);
    FUZZ_CHECK(fuzz::SameBytes(pixels, pixelsAgain) && fuzz::SameBytes(palette, paletteAgain));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> png(data, data + size);
    fuzz::FixPngChecksums(png);
    for (const int32_t side : {128, 256}) {
        for (const bool paletted : {false, true}) {
            CheckImport(png, paletted, side);
        }
    }
    return 0;
}

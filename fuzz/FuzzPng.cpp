// The PNG importer over arbitrary files (chunk CRCs made right first, see PngChecksums.h), for
// direct-colour and paletted textures of 128 x 128 and 256 x 256. A refusal leaves both
// destinations empty; an accepted file gives exactly the texture's bytes, and writing them as
// PNG and reading that file gives them back. The true-colour reader of the remap as in
// ImageImport.h.

#include <vector>

#include "FuzzSupport.h"
#include "ImageImport.h"
#include "PngChecksums.h"
#include "imaging/Palette.h"
#include "imaging/PodUtils.h"
#include "platform/StreamErrors.h"

namespace {

// The importer of the texture's form over the file.
void Import(const std::vector<uint8_t>& png, bool paletted, int32_t side, TMemoryStream& pixels,
            TMemoryStream& palette) {
    TMemoryStream file;
    file.WriteBuffer(png.data(), static_cast<int32_t>(png.size()));
    file.SetPosition(0);
    paletted ? PngToPal8(file, pixels, palette, side, side) : PngToRgb565(file, pixels, side, side);
}

// The exporter of the texture's form over its bytes.
std::vector<uint8_t> Export(TMemoryStream& pixels, TMemoryStream& palette, bool paletted,
                            int32_t side) {
    pixels.SetPosition(0);
    palette.SetPosition(0);
    TMemoryStream file;
    paletted ? Pal8ToPng(pixels, palette, file, side, side) : Rgb565ToPng(pixels, file, side, side);
    return std::vector<uint8_t>(file.Memory(), file.Memory() + file.Size());
}

void CheckImport(const std::vector<uint8_t>& png, bool paletted, int32_t side) {
    TMemoryStream pixels;
    TMemoryStream palette;
    try {
        Import(png, paletted, side, pixels, palette);
    } catch (const EStreamError&) {
        FUZZ_CHECK(pixels.Size() == 0 && palette.Size() == 0);
        return;
    }
    FUZZ_CHECK(pixels.Size() == side * side * (paletted ? 1 : 2));
    FUZZ_CHECK(palette.Size() == (paletted ? imaging::PaletteBytes : 0));
    const std::vector<uint8_t> written = Export(pixels, palette, paletted, side);
    TMemoryStream pixelsAgain;
    TMemoryStream paletteAgain;
    Import(written, paletted, side, pixelsAgain, paletteAgain);
    FUZZ_CHECK(SameBytes(pixels, pixelsAgain) && SameBytes(palette, paletteAgain));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> png(data, data + size);
    fuzz::FixPngChecksums(png);
    for (const int32_t side : {128, 256}) {
        for (const bool paletted : {false, true}) {
            CheckImport(png, paletted, side);
        }
        if (!png.empty()) {
            fuzz::CheckTrueColour(PngToRgb888, png.data(), png.size(), side);
        }
    }
    return 0;
}

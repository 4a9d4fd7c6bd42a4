// True-colour TGA and BMP files read in full 8 bits a channel, for a remap onto a palette:
// 24-bit files as the direct-colour importers read them, and 32-bit files too, whose fourth
// byte is dropped. The whole image is read before anything is written.

#include <algorithm>

#include "imaging/ConverterSupport.h"
#include "imaging/PodUtils.h"
#include "imaging/TrueColorReaders.h"
#include "pbdf/PodConst.h"

using namespace imaging;

namespace {

constexpr int32_t BytesPerPixel = 3; // blue, green, red

void CopyFile(TTrueColorFile file, TStream& pixels) {
    file.ReadAll();
    const TPixelLayout& layout = file.Layout();
    TOutputBytes image(pixels, layout.TextureBytes);
    file.ForEachRow([&](const uint8_t* bgr, int32_t textureY) {
        std::copy_n(bgr, layout.TextureRow, image.Data() + int64_t{textureY} * layout.TextureRow);
    });
    image.Finish();
}

} // namespace

void TgaToRgb888(TStream& image, TStream& pixels, int32_t width, int32_t height) {
    CopyFile(TTrueColorFile::OpenTga(image, TTrueColorDepths::Also32,
                                     PodConst::SUncompressedRgb888OrRgba8888, width, height,
                                     BytesPerPixel),
             pixels);
}

void BmpToRgb888(TStream& image, TStream& pixels, int32_t width, int32_t height) {
    CopyFile(TTrueColorFile::OpenBmp(image, TTrueColorDepths::Also32,
                                     PodConst::SUncompressedRgb888OrRgba8888, width, height,
                                     BytesPerPixel),
             pixels);
}

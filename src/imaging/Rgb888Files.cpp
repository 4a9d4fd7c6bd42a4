// True-colour TGA and BMP files read in full 8 bits a channel, for a remap onto a palette:
// 24-bit files as the direct-colour importers read them, and 32-bit files too, whose fourth
// byte is dropped. The whole image is read before anything is written.

#include <algorithm>

#include "imaging/ConverterSupport.h"
#include "imaging/ImageMessages.h"
#include "imaging/PodUtils.h"
#include "imaging/TrueColorReaders.h"

using namespace imaging;

namespace {

constexpr int32_t BytesPerPixel = 3; // blue, green, red

void CopyFile(TTrueColorFile file, TStream& pixels) {
    const int32_t rowBytes = file.Layout().TextureRow;
    file.ConvertAll(pixels,
                    [&](const uint8_t* bgr, uint8_t* row) { std::copy_n(bgr, rowBytes, row); });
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

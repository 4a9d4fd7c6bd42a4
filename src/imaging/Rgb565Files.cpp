// Direct-colour textures (RGB565) to and from uncompressed 24-bit TGA and BMP files.
// Exporters write the header, then take the whole texture and widen it row by row straight
// into the file's pixels, the texture's last row first. Importers check the header, take every
// row of the file and only then narrow them into the texture's bytes; they read through the
// true-colour reader that the remap onto a palette uses too. Bytes are taken from and put into
// a memory stream's own memory where it offers it, so no row is copied on the way.

#include <algorithm>
#include <array>

#include "imaging/ConverterSupport.h"
#include "imaging/ImageHeaders.h"
#include "imaging/ImageMessages.h"
#include "imaging/PodUtils.h"
#include "imaging/Rgb565Pixels.h"
#include "imaging/TrueColorReaders.h"

using namespace imaging;

namespace {

constexpr int32_t TextureBytesPerPixel = 2; // one RGB565 word
constexpr int32_t FileBytesPerPixel = 3;    // blue, green, red

// The texture widened into the file's rows (fileStride bytes each, padding zero), the
// texture's last row first.
void WriteFileRows(TStream& pixels, TStream& dest, int32_t fileStride, const TPixelLayout& layout) {
    WriteBottomUpRows(pixels, dest, fileStride, layout, [&](const uint8_t* words, uint8_t* row) {
        ExpandRgb565Row(words, row, layout.Width);
    });
}

// Reads every row of the file, then narrows each into the texture.
void WriteTextureRows(TTrueColorFile file, TStream& pixels) {
    const int32_t width = file.Layout().Width;
    file.ConvertAll(pixels,
                    [&](const uint8_t* bgr, uint8_t* row) { ReduceBgrRow(bgr, row, width); });
}

} // namespace

void Rgb565ToTga(TStream& pixels, TStream& dest, int32_t width, int32_t height) {
    const auto layout = MeasurePixelsOrRefuse(width, height, TextureBytesPerPixel,
                                              FileBytesPerPixel, TTgaHeader::ByteSize);
    // The header holds 16-bit sizes; a larger texture would give a file that lies about itself.
    if (width > 0xFFFF || height > 0xFFFF) {
        RefuseSize(width, height);
    }
    TTgaHeader header;
    header.ImageType = 2;
    header.Width = static_cast<uint16_t>(width);
    header.Height = static_cast<uint16_t>(height);
    header.PixelDepth = 24;
    dest.WriteBuffer(header.Pack().data(), TTgaHeader::ByteSize);
    WriteFileRows(pixels, dest, layout.FileRow, layout);
}

void Rgb565ToBmp(TStream& pixels, TStream& dest, int32_t width, int32_t height) {
    const auto layout = MeasurePixelsOrRefuse(width, height, TextureBytesPerPixel,
                                              FileBytesPerPixel, BmpHeadersSize);
    TBmpFileHeader fileHeader;
    fileHeader.bfSize = static_cast<uint32_t>(BmpHeadersSize + layout.PaddedPixels);
    fileHeader.bfOffBits = BmpHeadersSize;
    TBmpInfoHeader info;
    info.biWidth = width;
    info.biHeight = height;
    info.biBitCount = 24;
    info.biSizeImage = static_cast<uint32_t>(layout.PaddedPixels);
    std::array<uint8_t, BmpHeadersSize> headers{};
    const auto packedFileHeader = fileHeader.Pack();
    std::copy(packedFileHeader.begin(), packedFileHeader.end(), headers.begin());
    info.PackInto(headers.data() + TBmpFileHeader::ByteSize);
    dest.WriteBuffer(headers.data(), BmpHeadersSize);
    WriteFileRows(pixels, dest, layout.PaddedRow, layout);
}

void TgaToRgb565(TStream& image, TStream& pixels, int32_t width, int32_t height) {
    WriteTextureRows(TTrueColorFile::OpenTga(image, TTrueColorDepths::Only24,
                                             PodConst::SUncompressedRgb888, width, height,
                                             TextureBytesPerPixel),
                     pixels);
}

void BmpToRgb565(TStream& image, TStream& pixels, int32_t width, int32_t height) {
    WriteTextureRows(TTrueColorFile::OpenBmp(image, TTrueColorDepths::Only24,
                                             PodConst::SUncompressedRgb888, width, height,
                                             TextureBytesPerPixel),
                     pixels);
}

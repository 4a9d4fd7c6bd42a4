#include "imaging/TrueColorReaders.h"

#include <array>

#include "imaging/ImageHeaders.h"

namespace imaging {

namespace {

// The bit fields of a 32-bit BMP whose pixels are blue, green, red and a fourth byte.
constexpr std::array<uint32_t, 3> kBgrxMasks = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitFields = 3;
// Descriptor bits of a 32-bit TGA that say its pixels carry 8 alpha bits.
constexpr uint8_t kTgaAlphaBits = 0x08;

// width pixels of blue, green, red and a fourth byte -> width pixels of blue, green, red.
void DropFourthBytes(const uint8_t* bgrx, uint8_t* bgr, int32_t width) {
    for (int32_t x = 0; x < width; ++x, bgrx += 4, bgr += 3) {
        bgr[0] = bgrx[0];
        bgr[1] = bgrx[1];
        bgr[2] = bgrx[2];
    }
}

} // namespace

TTrueColorFile TTrueColorFile::OpenTga(TStream& image, TTrueColorDepths depths,
                                       const char* required, int32_t width, int32_t height,
                                       int32_t textureBytesPerPixel) {
    std::array<uint8_t, TTgaHeader::ByteSize> raw;
    image.ReadBuffer(raw.data(), TTgaHeader::ByteSize);
    const auto header = TTgaHeader::Unpack(raw.data());
    const bool deep = depths == TTrueColorDepths::Also32 && header.PixelDepth == 32;
    const uint8_t descriptorBits = TTgaHeader::TopLeftOrigin | (deep ? kTgaAlphaBits : 0);
    const bool acceptable = header.ColorMapType == 0 && header.ImageType == 2 &&
                            header.ColorMapFirst == 0 && header.ColorMapLength == 0 &&
                            header.ColorMapEntrySize == 0 && (header.PixelDepth == 24 || deep) &&
                            (header.Descriptor & ~descriptorBits) == 0;
    if (!acceptable) {
        RefuseFile(required);
    }
    const int32_t fileBytesPerPixel = deep ? 4 : 3;
    const auto layout =
        MeasurePixels(width, height, textureBytesPerPixel, fileBytesPerPixel, TTgaHeader::ByteSize);
    if (!layout || header.Width != width || header.Height != height) {
        RefuseSize(width, height);
    }
    SkipBytes(image, header.IdLength);
    const bool topDown = (header.Descriptor & TTgaHeader::TopLeftOrigin) != 0;
    return TTrueColorFile(image, *layout, fileBytesPerPixel, layout->FileRow, topDown);
}

TTrueColorFile TTrueColorFile::OpenBmp(TStream& image, TTrueColorDepths depths,
                                       const char* required, int32_t width, int32_t height,
                                       int32_t textureBytesPerPixel) {
    // The information header is taken as 40 bytes whatever biSize says; bfOffBits finds the
    // pixels past anything longer.
    const auto [fileHeader, info] = ReadBmpHeaders(image);
    const bool deep = depths == TTrueColorDepths::Also32 && info.biBitCount == 32;
    const bool bitFields = deep && info.biCompression == kBiBitFields;
    if ((info.biBitCount != 24 && !deep) || (info.biCompression != kBiRgb && !bitFields)) {
        RefuseFile(required);
    }
    int64_t consumed = BmpHeadersSize;
    if (bitFields) {
        // The masks follow the first 40 bytes of the information header, inside a longer header
        // or after a 40-byte one.
        std::array<uint8_t, 4 * kBgrxMasks.size()> masks;
        image.ReadBuffer(masks.data(), static_cast<int32_t>(masks.size()));
        consumed += static_cast<int64_t>(masks.size());
        for (size_t i = 0; i < kBgrxMasks.size(); ++i) {
            if (GetLE32(&masks[4 * i]) != kBgrxMasks[i]) {
                RefuseFile(required);
            }
        }
    }
    const bool topDown = info.biHeight < 0;
    const int64_t fileHeight = topDown ? -int64_t{info.biHeight} : int64_t{info.biHeight};
    const int32_t fileBytesPerPixel = deep ? 4 : 3;
    const auto layout =
        MeasurePixels(width, height, textureBytesPerPixel, fileBytesPerPixel, BmpHeadersSize);
    if (!layout || info.biWidth != width || fileHeight != height) {
        RefuseSize(width, height);
    }
    if (fileHeader.bfOffBits > consumed) {
        SkipBytes(image, fileHeader.bfOffBits - consumed);
    }
    // Every row with its padding, the last row's included.
    return TTrueColorFile(image, *layout, fileBytesPerPixel, layout->PaddedRow, topDown);
}

void TTrueColorFile::ReadAll() {
    rows_ = ReadBytes(image_, layout_.Height * fileStride_, scratch_);
    if (fileBytesPerPixel_ == 4) {
        packed_ = NewBuffer(3 * layout_.Width);
    }
}

void TTrueColorFile::ForEachRow(const TBgrRowSink& sink) {
    for (int32_t y = 0; y < layout_.Height; ++y) {
        const uint8_t* row = rows_ + int64_t{y} * fileStride_;
        if (!packed_.empty()) {
            DropFourthBytes(row, packed_.data(), layout_.Width);
            row = packed_.data();
        }
        sink(row, topDown_ ? y : layout_.Height - 1 - y);
    }
}

void TTrueColorFile::ConvertAll(TStream& pixels, const TRowConverter& convert) {
    ReadAll();
    TOutputBytes texture(pixels, layout_.TextureBytes);
    ForEachRow([&](const uint8_t* bgr, int32_t textureY) {
        convert(bgr, texture.Data() + int64_t{textureY} * layout_.TextureRow);
    });
    texture.Finish();
}

} // namespace imaging

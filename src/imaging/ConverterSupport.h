#pragma once
// What every image converter shares: the byte counts of a texture and of its file forms,
// measured once so that no later product or stream count can overflow; the refusal messages;
// and skipping bytes of a source without seeking. Internal to the imaging converters.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "imaging/ImageHeaders.h"
#include "platform/Stream.h"

namespace imaging {

// The byte counts of one width x height image. Every count, and the largest file built from
// it, fits the streams' signed 32-bit sizes.
struct TPixelLayout {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t TextureRow = 0;   // bytes of one texture row (no padding)
    int32_t TextureBytes = 0; // Height x TextureRow
    int32_t FileRow = 0;      // pixel bytes of one file row without padding (a TGA row)
    int32_t PaddedRow = 0;    // FileRow rounded up to a multiple of 4 (a BMP or bitmap row)
    int32_t FilePixels = 0;   // Height x FileRow
    int32_t PaddedPixels = 0; // Height x PaddedRow
};

// Measures a width x height image whose texture holds textureBytesPerPixel bytes a pixel and
// whose files hold fileBytesPerPixel; headerBytes is what precedes the padded pixels in the
// largest file. Empty when a size is not positive or a count would not fit.
std::optional<TPixelLayout> MeasurePixels(int32_t width, int32_t height,
                                          int32_t textureBytesPerPixel, int32_t fileBytesPerPixel,
                                          int32_t headerBytes);

// Like MeasurePixels, but refuses an impossible size with the size message (exporters).
TPixelLayout MeasurePixelsOrRefuse(int32_t width, int32_t height, int32_t textureBytesPerPixel,
                                   int32_t fileBytesPerPixel, int32_t headerBytes);

// Raise EUnsupportedImageFile "Unsupported image file (required: <required>)".
[[noreturn]] void RefuseFile(const char* required);
// Raise EStreamError "Unsupported image size (required: <width>x<height>)".
[[noreturn]] void RefuseSize(int32_t width, int32_t height);

// A zero-filled buffer; a failed allocation raises EOutOfMemory.
std::vector<uint8_t> NewBuffer(int32_t size);

// The next count bytes of source, read as ReadBuffer reads them: in the stream's own memory
// where it holds them (no copy), else copied into scratch. A short source raises EReadError.
const uint8_t* ReadBytes(TStream& source, int32_t count, std::unique_ptr<uint8_t[]>& scratch);

// count bytes of output at dest's position, for the caller to fill whole: dest's own memory
// where it offers it (the stream is sized once, and nothing is copied), else a buffer that
// Finish() writes to dest. Take it only when nothing can fail before Finish().
class TOutputBytes {
public:
    TOutputBytes(TStream& dest, int32_t count);
    uint8_t* Data() const { return data_; }
    void Finish();

private:
    TStream& dest_;
    int32_t count_;
    std::unique_ptr<uint8_t[]> scratch_;
    uint8_t* data_;
};

// An exporter's pixels: reads the whole texture, then writes the file's rows, fileStride bytes
// each, the texture's last row first. Each row's first layout.FileRow bytes are made by
// makeRow(textureRow, fileRow), the padding after them is zero.
template <class TMakeRow>
void WriteBottomUpRows(TStream& pixels, TStream& dest, int32_t fileStride,
                       const TPixelLayout& layout, TMakeRow makeRow) {
    std::unique_ptr<uint8_t[]> scratch;
    const uint8_t* texture = ReadBytes(pixels, layout.TextureBytes, scratch);
    TOutputBytes file(dest, layout.Height * fileStride);
    const int32_t padding = fileStride - layout.FileRow;
    for (int32_t y = 0; y < layout.Height; ++y) {
        uint8_t* row = file.Data() + int64_t{layout.Height - 1 - y} * fileStride;
        makeRow(texture + int64_t{y} * layout.TextureRow, row);
        std::fill_n(row + layout.FileRow, padding, uint8_t{0});
    }
    file.Finish();
}

// Reads and drops count bytes (the converters never seek); a short source raises EReadError.
void SkipBytes(TStream& source, int64_t count);

// A BMP file's header and the first 40 bytes of its information header.
struct TBmpHeaders {
    TBmpFileHeader File;
    TBmpInfoHeader Info;
};

// Reads a BMP file's headers; a file without the "BM" signature is refused as not a bitmap
// before the information header is read.
TBmpHeaders ReadBmpHeaders(TStream& image);

} // namespace imaging

/*
 * Gives the image converters their size arithmetic, byte buffers and refusals. MeasurePixels works
 * in 64 bits and hands out 32-bit counts only after checking them, so code using a layout can
 * multiply within it freely. ReadBytes and TOutputBytes first ask the stream for its own memory
 * and fall back to a scratch buffer. The readers only move forward, so calls must follow the order
 * of the bytes in the file.
 */
#include "imaging/ConverterSupport.h"

#include <algorithm>
#include <array>
#include <limits>
#include <new>

#include "imaging/ImageMessages.h"
#include "platform/StreamErrors.h"
#include "platform/TextUtils.h"

namespace imaging {

std::optional<TPixelLayout> MeasurePixels(int32_t width, int32_t height,
                                          int32_t textureBytesPerPixel, int32_t fileBytesPerPixel,
                                          int32_t headerBytes) {
    if (width <= 0 || height <= 0) {
        return std::nullopt;
    }
    constexpr int64_t limit = std::numeric_limits<int32_t>::max();
    const int64_t textureRow = int64_t{width} * textureBytesPerPixel;
    const int64_t fileRow = int64_t{width} * fileBytesPerPixel;
    // Adding 3 before the whole division rounds up: 15 bytes become 16, and 16 stay 16.
    const int64_t paddedRow = (fileRow + 3) / 4 * 4;
    // Rows are at most 4 x 2^31 bytes, so these products stay far inside 64 bits.
    const int64_t textureBytes = textureRow * height;
    const int64_t paddedPixels = paddedRow * height;
    // These two tests cover the other counts too: an unpadded row is no longer than a padded one,
    // and with a height of at least 1 no row exceeds its total.
    if (textureBytes > limit || paddedPixels > limit - headerBytes) {
        return std::nullopt;
    }
    // For 5 x 2 pixels at 2 texture bytes and 3 file bytes, the rows are 10, 15 and 16 bytes and
    // the totals 20, 30 and 32.
    TPixelLayout layout;
    layout.Width = width;
    layout.Height = height;
    layout.TextureRow = static_cast<int32_t>(textureRow);
    layout.TextureBytes = static_cast<int32_t>(textureBytes);
    layout.FileRow = static_cast<int32_t>(fileRow);
    layout.PaddedRow = static_cast<int32_t>(paddedRow);
    layout.FilePixels = static_cast<int32_t>(fileRow * height);
    layout.PaddedPixels = static_cast<int32_t>(paddedPixels);
    return layout;
}

TPixelLayout MeasurePixelsOrRefuse(int32_t width, int32_t height, int32_t textureBytesPerPixel,
                                   int32_t fileBytesPerPixel, int32_t headerBytes) {
    const auto layout =
        MeasurePixels(width, height, textureBytesPerPixel, fileBytesPerPixel, headerBytes);
    if (!layout) {
        // Does not return, so layout holds a value when it is dereferenced below.
        RefuseSize(width, height);
    }
    return *layout;
}

void RefuseFile(const char* required) {
    throw EUnsupportedImageFile(FormatText(PodConst::SUnsupportedImageFile, required));
}

void RefuseSize(int32_t width, int32_t height) {
    throw EStreamError(FormatSizeText(PodConst::SUnsupportedImageSize, width, height));
}

std::vector<uint8_t> NewBuffer(int32_t size) {
    try {
        return std::vector<uint8_t>(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

namespace {
// Unlike NewBuffer, leaves the bytes unset, which saves a pass over them; whoever takes the buffer
// must fill it before reading it.
std::unique_ptr<uint8_t[]> NewUncleared(int32_t size) {
    try {
        return std::unique_ptr<uint8_t[]>(new uint8_t[static_cast<size_t>(size)]);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}
} // namespace

// The result points into either source or scratch, so both must outlive its use, and reusing
// scratch for another read can invalidate it.
const uint8_t* ReadBytes(TStream& source, int32_t count, std::unique_ptr<uint8_t[]>& scratch) {
    if (const uint8_t* bytes = source.ReadInPlace(count)) {
        return bytes;
    }
    scratch = NewUncleared(count);
    source.ReadBuffer(scratch.get(), count);
    return scratch.get();
}

TOutputBytes::TOutputBytes(TStream& dest, int32_t count)
    : dest_(dest), count_(count), data_(dest.WriteInPlace(count)) {
    if (data_ == nullptr) {
        scratch_ = NewUncleared(count);
        data_ = scratch_.get();
    }
}

// Bytes made in dest's own memory are already in place. With a scratch buffer nothing reaches dest
// until this call.
void TOutputBytes::Finish() {
    if (scratch_) {
        dest_.WriteBuffer(data_, count_);
    }
}

void SkipBytes(TStream& source, int64_t count) {
    std::array<uint8_t, 4096> scratch;
    while (count > 0) {
        // Skipping 10000 bytes takes chunks of 4096, 4096 and 1808; a count of zero or less reads
        // nothing.
        const auto chunk = static_cast<int32_t>(std::min<int64_t>(count, scratch.size()));
        source.ReadBuffer(scratch.data(), chunk);
        count -= chunk;
    }
}

TBmpHeaders ReadBmpHeaders(TStream& image) {
    std::array<uint8_t, BmpHeadersSize> raw;
    image.ReadBuffer(raw.data(), TBmpFileHeader::ByteSize);
    const auto fileHeader = TBmpFileHeader::Unpack(raw.data());
    if (fileHeader.bfType != TBmpFileHeader::Signature) {
        RefuseFile(PodConst::SWindowsBitmap);
    }
    // Lands right behind the file header, so raw holds both headers back to back.
    image.ReadBuffer(raw.data() + TBmpFileHeader::ByteSize, TBmpInfoHeader::ByteSize);
    return {fileHeader, TBmpInfoHeader::Unpack(raw.data() + TBmpFileHeader::ByteSize)};
}

} // namespace imaging

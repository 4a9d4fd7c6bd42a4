/*
 * Looks image formats up in the ImageFormats table by enum value, by name or by file extension,
 * and recognises a format from a file's first bytes without the table. Lookups by value index the
 * table directly, so its rows must stay in enum order.
 */
#include "imaging/ImageFormat.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "platform/FileUtils.h"
#include "platform/TextUtils.h"

// Png must stay the last enumerator for this count to hold; a missing row is caught, two swapped
// rows are not.
static_assert(std::size(ImageFormats) == static_cast<size_t>(TImageFormat::Png) + 1);

namespace {
const TImageFormatInfo& InfoOf(TImageFormat format) {
    return ImageFormats[static_cast<size_t>(format)];
}
} // namespace

const char* ImageFormatExtension(TImageFormat format) {
    return InfoOf(format).Name;
}

const char* ImageFormatDescription(TImageFormat format) {
    return InfoOf(format).Description;
}

std::optional<TImageFormat> ParseImageFormat(std::string_view name) {
    for (const TImageFormatInfo& info : ImageFormats) {
        if (SameTextAscii(name, info.Name)) {
            return info.Format;
        }
    }
    return std::nullopt;
}

std::optional<TImageFormat> ImageFormatOfFileName(std::string_view fileName) {
    const std::string ext = ExtractFileExt(fileName);
    if (ext.empty()) {
        return std::nullopt;
    }
    // The extension still has its dot here: ".BMP" is looked up as "BMP".
    return ParseImageFormat(std::string_view(ext).substr(1));
}

TImageFormat ImageFormatOfContent(const uint8_t* bytes, size_t size) {
    static constexpr uint8_t PngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Size is tested first, so a short file is not read past its end.
    if (size >= std::size(PngSignature) &&
        std::equal(std::begin(PngSignature), std::end(PngSignature), bytes)) {
        return TImageFormat::Png;
    }
    if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        return TImageFormat::Bmp;
    }
    return TImageFormat::Tga;
}

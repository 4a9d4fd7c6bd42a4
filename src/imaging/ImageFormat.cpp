#include "imaging/ImageFormat.h"

#include <iterator>
#include <string>

#include "platform/FileUtils.h"
#include "platform/TextUtils.h"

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
    return ParseImageFormat(std::string_view(ext).substr(1));
}

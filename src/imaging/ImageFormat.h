#pragma once
// The image file formats textures are exported to and imported from, each with its name (the
// CLI's --format value and the file extension, lower case) and its description (the window's
// type list), in one table that every user reads.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

enum class TImageFormat { Tga, Bmp, Png };

struct TImageFormatInfo {
    TImageFormat Format;
    const char* Name;        // "tga"
    const char* Description; // "TARGA Image"
};

// In the order of TImageFormat, which is the order of the window's type list.
inline constexpr TImageFormatInfo ImageFormats[] = {
    {TImageFormat::Tga, "tga", "TARGA Image"},
    {TImageFormat::Bmp, "bmp", "Windows Bitmap"},
    {TImageFormat::Png, "png", "PNG Image"},
};

// "tga", "bmp" or "png".
const char* ImageFormatExtension(TImageFormat format);
// "TARGA Image", "Windows Bitmap" or "PNG Image".
const char* ImageFormatDescription(TImageFormat format);
// The format named "tga", "bmp" or "png" in any case, else none.
std::optional<TImageFormat> ParseImageFormat(std::string_view name);
// The format of a file name's extension (".tga", ".BMP", ...), else none.
std::optional<TImageFormat> ImageFormatOfFileName(std::string_view fileName);
// The format of an image file's content, from its first bytes: PNG by its 8-byte signature,
// BMP by "BM", else TGA (whose header has no signature). The importers then check the rest.
TImageFormat ImageFormatOfContent(const uint8_t* bytes, size_t size);

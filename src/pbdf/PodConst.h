#pragma once
// The program's own message texts and the display names of the file kinds' type codes.

#include <string>
#include <string_view>

namespace PodConst {
// The text with its one "%s" replaced by arg.
inline std::string FormatText(std::string_view text, std::string_view arg) {
    const size_t at = text.find("%s");
    if (at == std::string_view::npos) {
        return std::string(text);
    }
    std::string out(text.substr(0, at));
    out += arg;
    out += text.substr(at + 2);
    return out;
}

inline constexpr const char* SOutOfMemory = "Out of memory while expanding memory stream";
inline constexpr const char* SChecksumError = "Checksum error while loading file \"%s\"";
inline constexpr const char* SUnsupportedImageFile = "Unsupported image file (required: %s)";
inline constexpr const char* SUnsupportedImageSize = "Unsupported image size (required: %dx%d)";

// A build without libpng (the Windows build) refuses PNG with this text.
inline constexpr const char* SPngNotAvailable = "PNG is not available in this build";

inline constexpr const char* SUncompressedRgb888 = "Uncompressed RGB888";
inline constexpr const char* SUncompressedRgb888OrRgba8888 = "Uncompressed RGB888 or RGBA8888";
inline constexpr const char* SWindowsBitmap = "Windows Bitmap";
inline constexpr const char* SUncompressedPal888 = "Uncompressed PAL888";
inline constexpr const char* SUncompressedPal8888 = "Uncompressed PAL8888";

inline constexpr const char* STypeUnknown = "Unknown";
inline constexpr const char* STypeCircuit = "Circuit";
inline constexpr const char* STypeVoiture = "Voiture";
inline constexpr const char* STypeChrome = "Chrome";
inline constexpr const char* STypePolice = "Police";
inline constexpr const char* STypeShadow = "Shadow";
inline constexpr const char* STypeMessage = "Message";
inline constexpr const char* STypeBitmap = "Bitmap";
inline constexpr const char* STypeVideo = "Video";
inline constexpr const char* STypeRecord = "Record";

// The text with its "%dx%d" replaced by width and height in decimal.
inline std::string FormatSizeText(std::string_view text, int width, int height) {
    const size_t at = text.find("%dx%d");
    if (at == std::string_view::npos) {
        return std::string(text);
    }
    std::string out(text.substr(0, at));
    out += std::to_string(width) + "x" + std::to_string(height);
    out += text.substr(at + 5);
    return out;
}
} // namespace PodConst

#pragma once
// The image converters' message texts: refusals of image files, each naming the kind of file
// or the size the importer needs.

namespace PodConst {
inline constexpr const char* SUnsupportedImageFile = "Unsupported image file (required: %s)";
inline constexpr const char* SUnsupportedImageSize = "Unsupported image size (required: %dx%d)";

// A build without libpng (the Windows build) refuses PNG with this text.
inline constexpr const char* SPngNotAvailable = "PNG is not available in this build";

inline constexpr const char* SUncompressedRgb888 = "Uncompressed RGB888";
inline constexpr const char* SUncompressedRgb888OrRgba8888 = "Uncompressed RGB888 or RGBA8888";
inline constexpr const char* SWindowsBitmap = "Windows Bitmap";
inline constexpr const char* SUncompressedPal888 = "Uncompressed PAL888";
inline constexpr const char* SUncompressedPal8888 = "Uncompressed PAL8888";
} // namespace PodConst

#pragma once
// The PBDF container's message texts and the display names of the file kinds' type codes.
// The image converters' texts are in imaging/ImageMessages.h.

namespace PodConst {
inline constexpr const char* SOutOfMemory = "Out of memory while expanding memory stream";
inline constexpr const char* SChecksumError = "Checksum error while loading file \"%s\"";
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

} // namespace PodConst

/*
 * Loads a whole image file into memory, with a size limit checked before any memory is set aside.
 */
#include "imaging/ImageFileReading.h"

#include "platform/FileStream.h"
#include "platform/StreamErrors.h"

namespace imaging {

void LoadImageFile(const std::string& fileName, TMemoryStream& image) {
    TFileStream file(fileName, TFileStream::fmOpenRead);
    const int64_t size = file.FileSize64();
    // Compared in 64 bits, ahead of the narrowing casts below. The shift by 20 turns bytes into
    // MiB for the message.
    if (size > MaxImageFileBytes) {
        throw EStreamError::NamingFile("Image file " + fileName +
                                           " is too large: " + std::to_string(size) +
                                           " bytes, where the image of a texture takes at most " +
                                           std::to_string(MaxImageFileBytes >> 20) + " MiB",
                                       fileName);
    }
    image.SetSize(0);
    image.SetSize(static_cast<int32_t>(size));
    // The read below fills the memory directly, so the stream stays at its start, ready for a
    // converter.
    image.SetPosition(0);
    try {
        file.ReadBuffer(image.Memory(), static_cast<int32_t>(size));
    } catch (...) {
        image.Clear(); // no bytes the file did not give
        throw;
    }
}

} // namespace imaging

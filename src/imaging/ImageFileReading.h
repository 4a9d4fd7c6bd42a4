#pragma once
// Reading an image file for an import (the window's Import, the external editor's file, the
// CLI's import and import-all): the file must be a regular file (a FIFO or device is refused
// when it is opened, without waiting) and no larger than any texture's image can be, which is
// checked from the open file before a byte of it is read. The converters then check its header
// and its pixels.

#include <cstdint>
#include <string>

#include "platform/MemoryStream.h"

namespace imaging {

// The largest image file an import reads. A 256 x 256 texture takes at most about 256 KiB in
// any of the formats (a 32-bit TGA or BMP; a PNG stored without compression is barely larger),
// so 4 MiB leaves room for a header's extras (comments, colour profiles) and refuses what no
// texture's image can be at once.
inline constexpr int64_t MaxImageFileBytes = int64_t{4} << 20;

// The whole file into image, at position 0. Raises EFOpenError (with the reason "not a regular
// file" for a FIFO or device), an EStreamError naming the file when it is larger than
// MaxImageFileBytes, or EReadError when it shrinks while it is read.
void LoadImageFile(const std::string& fileName, TMemoryStream& image);

} // namespace imaging

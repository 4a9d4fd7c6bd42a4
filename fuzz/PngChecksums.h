#pragma once
// Rewrites the CRC of every chunk of a PNG file to match its bytes. The PNG reader refuses a
// chunk whose CRC is wrong before it looks at the chunk, so without this almost every mutation
// of a PNG input would stop at the first damaged chunk and the importer behind it would never
// see the mutated header, palette or pixel data.

#include <cstdint>
#include <vector>

#include <zlib.h>

namespace fuzz {

inline void FixPngChecksums(std::vector<uint8_t>& png) {
    constexpr size_t kSignature = 8;
    size_t at = kSignature;
    while (png.size() >= at + 12) {
        const uint32_t length = uint32_t{png[at]} << 24 | uint32_t{png[at + 1]} << 16 |
                                uint32_t{png[at + 2]} << 8 | uint32_t{png[at + 3]};
        if (length > png.size() - at - 12) {
            return;
        }
        const size_t typeAndData = 4 + size_t{length};
        const uLong crc =
            crc32(crc32(0, nullptr, 0), png.data() + at + 4, static_cast<uInt>(typeAndData));
        uint8_t* out = png.data() + at + 4 + typeAndData;
        out[0] = static_cast<uint8_t>(crc >> 24);
        out[1] = static_cast<uint8_t>(crc >> 16);
        out[2] = static_cast<uint8_t>(crc >> 8);
        out[3] = static_cast<uint8_t>(crc);
        at += 12 + size_t{length};
    }
}

} // namespace fuzz

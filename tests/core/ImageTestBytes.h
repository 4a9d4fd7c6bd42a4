#pragma once
// Byte-level helpers of the image suites: streams made from byte tables and back, and
// little-endian fields written into hand-built file headers.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "platform/MemoryStream.h"
#include "platform/StreamErrors.h"

namespace imagebytes {

using Bytes = std::vector<uint8_t>;

// A stream holding the bytes, at position 0.
inline TMemoryStream StreamOf(const Bytes& bytes) {
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    stream.SetPosition(0);
    return stream;
}

inline Bytes BytesOf(const TMemoryStream& stream) {
    return Bytes(stream.Memory(), stream.Memory() + stream.Size());
}

inline void Put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

inline void Put32(Bytes& b, size_t at, uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

inline uint32_t Get32(const Bytes& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// RGB565 words as their little-endian bytes.
inline Bytes Words(std::initializer_list<uint16_t> words) {
    Bytes b;
    for (uint16_t w : words) {
        b.push_back(static_cast<uint8_t>(w));
        b.push_back(static_cast<uint8_t>(w >> 8));
    }
    return b;
}

// count pseudo-random bytes, the same for the same seed.
inline Bytes RandomBytes(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    Bytes b(count);
    for (auto& byte : b) {
        byte = static_cast<uint8_t>(random());
    }
    return b;
}

// The message of the EStreamError the call raises, or "" when it raises none.
inline std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const EStreamError& e) {
        return e.what();
    }
    return "";
}

// The fields of an 18-byte TGA header that the importers look at.
struct TgaHeaderFields {
    uint8_t idLength = 0;
    uint8_t colorMapType = 0;
    uint8_t imageType = 0;
    uint16_t colorMapFirst = 0;
    uint16_t colorMapLength = 0;
    uint8_t colorMapEntrySize = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t depth = 0;
    uint8_t descriptor = 0;
};

// The header's bytes; the origin fields hold 7 and 9, which no importer may look at.
inline Bytes TgaHeader(const TgaHeaderFields& f) {
    Bytes b(18, 0);
    b[0] = f.idLength;
    b[1] = f.colorMapType;
    b[2] = f.imageType;
    Put16(b, 3, f.colorMapFirst);
    Put16(b, 5, f.colorMapLength);
    b[7] = f.colorMapEntrySize;
    Put16(b, 8, 7);
    Put16(b, 10, 9);
    Put16(b, 12, f.width);
    Put16(b, 14, f.height);
    b[16] = f.depth;
    b[17] = f.descriptor;
    return b;
}

// The fields of a BMP file header and information header that the importers look at.
struct BmpHeaderFields {
    std::string type = "BM";
    uint32_t biSize = 40;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t clrUsed = 0;
};

// The 14-byte file header and an information header of infoSize bytes (bytes past the 40
// standard ones hold fill); bfSize and bfOffBits are left 0 for the caller to set.
inline Bytes BmpHeaders(const BmpHeaderFields& f, size_t infoSize = 40, uint8_t fill = 0) {
    Bytes b(14 + infoSize, 0);
    b[0] = static_cast<uint8_t>(f.type[0]);
    b[1] = static_cast<uint8_t>(f.type[1]);
    Put32(b, 14, f.biSize);
    Put32(b, 18, static_cast<uint32_t>(f.width));
    Put32(b, 22, static_cast<uint32_t>(f.height));
    Put16(b, 26, 1);
    Put16(b, 28, f.bitCount);
    Put32(b, 30, f.compression);
    Put32(b, 46, f.clrUsed);
    for (size_t at = 54; at < b.size(); ++at) {
        b[at] = fill;
    }
    return b;
}

} // namespace imagebytes

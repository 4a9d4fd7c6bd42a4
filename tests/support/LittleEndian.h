#pragma once
// Little-endian fields in byte tables: the byte order of PBDF words, image headers and pixels.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fixtures {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& bytes, size_t at, uint32_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

inline void Put32(Bytes& bytes, size_t at, uint32_t value) {
    Put16(bytes, at, value & 0xFFFF);
    Put16(bytes, at + 2, value >> 16);
}

inline void Append32(Bytes& bytes, uint32_t value) {
    bytes.resize(bytes.size() + 4);
    Put32(bytes, bytes.size() - 4, value);
}

inline uint32_t Get32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

inline uint32_t Get32(const Bytes& bytes, size_t at) {
    return Get32(bytes.data() + at);
}

// The 32-bit word number index (counted in words, not bytes).
inline uint32_t GetWord(const Bytes& bytes, size_t index) {
    return Get32(bytes, 4 * index);
}

} // namespace fixtures

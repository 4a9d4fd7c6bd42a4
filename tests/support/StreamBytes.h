#pragma once
// Byte tables and memory streams: a stream holding given bytes, the bytes a stream holds,
// pseudo-random bytes, and the message of the stream error a call raises.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "LittleEndian.h"
#include "platform/MemoryStream.h"

namespace fixtures {

// A stream holding the bytes, at position 0.
TMemoryStream StreamOf(const uint8_t* data, size_t size);
TMemoryStream StreamOf(const Bytes& bytes);

Bytes BytesOf(const TMemoryStream& stream);

// count pseudo-random bytes, the same for the same seed.
Bytes RandomBytes(size_t count, unsigned seed);

// The message of the EStreamError the call raises, or "" when it raises none.
std::string ErrorOf(const std::function<void()>& call);

} // namespace fixtures

/*
 * Copies bytes into and out of memory streams, makes repeatable noise and turns a raised stream
 * error into text.
 */
#include "StreamBytes.h"

#include <random>

#include "platform/StreamErrors.h"

namespace fixtures {

TMemoryStream StreamOf(const uint8_t* data, size_t size) {
    TMemoryStream stream;
    stream.WriteBuffer(data, static_cast<int32_t>(size));
    // Writing leaves the position at the end, so a reader would find nothing without this rewind.
    stream.SetPosition(0);
    return stream;
}

TMemoryStream StreamOf(const Bytes& bytes) {
    return StreamOf(bytes.data(), bytes.size());
}

Bytes BytesOf(const TMemoryStream& stream) {
    return Bytes(stream.Memory(), stream.Memory() + stream.Size());
}

Bytes RandomBytes(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(count);
    for (uint8_t& byte : bytes) {
        // Keeps the low 8 bits of each 32-bit draw.
        byte = static_cast<uint8_t>(random());
    }
    return bytes;
}

std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const EStreamError& e) {
        return e.what();
    }
    return "";
}

} // namespace fixtures

/*
 * Reads and seeks share one position, which Seek may leave before the start or past the end of the
 * content. Both reads therefore check it first: Read then returns 0 and ReadInPlace null, without
 * moving it.
 */
#include "platform/BufferStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

int32_t TBufferStream::Read(void* buffer, int32_t count) {
    if (position_ < 0 || count < 0) {
        return 0;
    }
    const int32_t available = size_ - position_;
    if (available <= 0) {
        return 0;
    }
    const int32_t n = std::min(count, available);
    std::memcpy(buffer, memory_ + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

const uint8_t* TBufferStream::ReadInPlace(int32_t count) {
    // All or nothing, unlike Read, which shortens the count. The pointer returned points into the
    // stream's own buffer, so it must not be used after that buffer is reallocated or freed.
    if (position_ < 0 || count < 0 || int64_t{size_} - position_ < count) {
        return nullptr;
    }
    const uint8_t* bytes = memory_ + position_;
    position_ += count;
    return bytes;
}

int32_t TBufferStream::Seek(int32_t offset, uint16_t origin) {
    int64_t target = position_;
    switch (origin) {
    case soFromBeginning:
        target = offset;
        break;
    case soFromCurrent:
        target = int64_t{position_} + offset;
        break;
    case soFromEnd:
        target = int64_t{size_} + offset;
        break;
    default:
        break;
    }
    // Only a result that a 32-bit position cannot hold is limited.
    position_ = static_cast<int32_t>(std::clamp<int64_t>(
        target, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    return position_;
}

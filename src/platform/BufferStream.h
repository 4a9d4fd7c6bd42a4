#pragma once
// TBufferStream: what the streams that hold their bytes in one block of memory share: reading
// them (copied, or in place) and moving the position. Derived classes own the memory and decide
// how it grows; they keep memory_, size_ and position_ up to date.

#include <cstdint>

#include "platform/Stream.h"

class TBufferStream : public TStream {
public:
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Seek(int32_t offset, uint16_t origin) override;
    const uint8_t* ReadInPlace(int32_t count) override;

protected:
    TBufferStream() = default;
    // Copies and moves are the derived class's business: the memory is its.
    TBufferStream(const TBufferStream&) : TStream() {}
    TBufferStream& operator=(const TBufferStream&) { return *this; }

    uint8_t* memory_ = nullptr;
    int32_t size_ = 0;
    int32_t position_ = 0;
};

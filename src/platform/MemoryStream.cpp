/*
 * Keeps a byte buffer on the C heap together with its size, capacity and position. Write and
 * WriteInPlace both go through ExtendTo, which grows the block through Reserve, zeroes any gap
 * before the position and returns the place to write. Bytes between size and capacity may be left
 * over from earlier content. A pointer into the memory holds only until the next growth, Clear,
 * load or assignment.
 */
#include "platform/MemoryStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/FileStream.h"
#include "platform/SafeFileWriter.h"
#include "platform/StreamErrors.h"

namespace {
constexpr int64_t kMaxBytes = std::numeric_limits<int32_t>::max();
} // namespace

TMemoryStream::~TMemoryStream() {
    std::free(memory_);
}

TMemoryStream::TMemoryStream(TMemoryStream&& other) noexcept {
    memory_ = std::exchange(other.memory_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    position_ = std::exchange(other.position_, 0);
}

TMemoryStream::TMemoryStream(const TMemoryStream& other) : TBufferStream(other) {
    Reserve(other.size_);
    if (other.size_ > 0) {
        std::memcpy(memory_, other.memory_, static_cast<size_t>(other.size_));
    }
    size_ = other.size_;
    position_ = other.position_;
}

TMemoryStream& TMemoryStream::operator=(const TMemoryStream& other) {
    if (this != &other) {
        // The copy is made first, so a failed allocation leaves this stream as it was; the swap
        // then hands the old block to copy, which frees it.
        TMemoryStream copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// Swapping leaves the old content in other, whose destructor frees it.
TMemoryStream& TMemoryStream::operator=(TMemoryStream&& other) noexcept {
    std::swap(memory_, other.memory_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    std::swap(position_, other.position_);
    return *this;
}

void TMemoryStream::Reserve(int64_t bytes) {
    if (bytes <= capacity_) {
        return;
    }
    if (bytes > kMaxBytes) {
        throw EOutOfMemory();
    }
    // The first size is taken as it is; later growth by half again keeps many small writes
    // from copying the content each time.
    const int64_t grown =
        capacity_ == 0 ? bytes : std::max(bytes, capacity_ + capacity_ / int64_t{2});
    // With a capacity of 100, a request for 101 gives 150. The cap cannot fall below bytes, which
    // was checked against the same limit.
    const int64_t capacity = std::min(grown, kMaxBytes);
    // Kept apart from memory_ because a failed realloc leaves the old block valid and still owned
    // here.
    void* memory = std::realloc(memory_, static_cast<size_t>(capacity));
    if (memory == nullptr) {
        throw EOutOfMemory();
    }
    memory_ = static_cast<uint8_t*>(memory);
    capacity_ = static_cast<int32_t>(capacity);
}

uint8_t* TMemoryStream::ExtendTo(int64_t end) {
    if (end > size_) {
        Reserve(end);
        // With size 10 and position 15, a write of 5 zeroes bytes 10 to 14 and makes the size 20.
        if (position_ > size_) {
            std::memset(memory_ + size_, 0, static_cast<size_t>(position_ - size_));
        }
        size_ = static_cast<int32_t>(end);
    }
    return memory_ + position_;
}

int32_t TMemoryStream::Write(const void* buffer, int32_t count) {
    if (position_ < 0 || count <= 0) {
        return 0;
    }
    // Added in 64 bits, since the sum can pass the int32_t range; Reserve then refuses it.
    const int64_t end = int64_t{position_} + count;
    std::memcpy(ExtendTo(end), buffer, static_cast<size_t>(count));
    position_ = static_cast<int32_t>(end);
    return count;
}

uint8_t* TMemoryStream::WriteInPlace(int32_t count) {
    if (position_ < 0 || count <= 0) {
        return nullptr;
    }
    const int64_t end = int64_t{position_} + count;
    // The caller must fill all count bytes: they already belong to the content and are not cleared
    // here.
    uint8_t* room = ExtendTo(end);
    position_ = static_cast<int32_t>(end);
    return room;
}

void TMemoryStream::SetSize(int32_t newSize) {
    if (newSize < 0) {
        throw EOutOfMemory();
    }
    if (newSize > size_) {
        Reserve(newSize);
        // Needed even without growth, because shrinking keeps the block: going from 10 to 4 and
        // then to 8 must clear bytes 4 to 7.
        std::memset(memory_ + size_, 0, static_cast<size_t>(newSize - size_));
    }
    size_ = newSize;
    position_ = std::min(position_, newSize);
}

void TMemoryStream::Clear() {
    std::free(memory_);
    memory_ = nullptr;
    size_ = 0;
    capacity_ = 0;
    position_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    TFileStream file(fileName, TFileStream::fmOpenRead);
    const int32_t size = file.CheckedSize();
    // Comes after the open and the size check, so a failure in either keeps the old content. With
    // the capacity back at 0, Reserve takes exactly the file's size.
    Clear();
    Reserve(size);
    size_ = size;
    try {
        file.ReadBuffer(memory_, size);
    } catch (...) {
        Clear(); // no bytes the file did not give
        throw;
    }
}

void TMemoryStream::SaveToFile(const std::string& fileName) const {
    TSafeFileWriter file(fileName);
    file.WriteBuffer(memory_, size_);
    // Not reached when WriteBuffer throws.
    file.Commit();
}

bool SameBytes(const TMemoryStream& a, const TMemoryStream& b) {
    // The size test comes before memcmp because an empty stream may have null memory.
    return a.Size() == b.Size() &&
           (a.Size() == 0 ||
            std::memcmp(a.Memory(), b.Memory(), static_cast<size_t>(a.Size())) == 0);
}

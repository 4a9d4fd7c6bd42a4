#pragma once
// Memory for buffers of a few hundred KiB to many MiB: a file's decoded content, the encoded
// bytes of a save. Where the system maps memory in large pages (Linux: transparent huge pages),
// a large request is 2 MiB-aligned and marked for them, so that the kernel supplies it one
// 2 MiB page per fault instead of one 4 KiB page per fault; a fault costs microseconds, so a
// 64 MiB buffer faulted in 4 KiB pages costs more than reading the file into it. Small requests,
// and other systems, get ordinary heap memory.
//
//   void* p = AllocateLarge(n);   // zero-filled; null when no memory can be had
//   ...
//   FreeLarge(p, n);              // the same n as allocated

#include <cstddef>
#include <cstdint>
#include <utility>

// Zero-filled memory of bytes (at least 1), aligned for any scalar type; null when none can be
// had.
void* AllocateLarge(size_t bytes);
// Frees memory from AllocateLarge; bytes is the count it was given. A null memory is ignored.
void FreeLarge(void* memory, size_t bytes) noexcept;

// An owned, zero-filled buffer of a fixed size from AllocateLarge, for the large scratch
// buffers of one operation. Throws std::bad_alloc when no memory can be had.
class TLargeBuffer {
public:
    TLargeBuffer() = default;
    explicit TLargeBuffer(size_t bytes);
    ~TLargeBuffer() { FreeLarge(data_, size_); }
    TLargeBuffer(TLargeBuffer&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    TLargeBuffer& operator=(TLargeBuffer&& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }

    uint8_t* Data() { return static_cast<uint8_t*>(data_); }
    const uint8_t* Data() const { return static_cast<const uint8_t*>(data_); }
    template <typename T> T* As() { return static_cast<T*>(data_); }
    size_t Size() const { return size_; }

private:
    void* data_ = nullptr;
    size_t size_ = 0;
};

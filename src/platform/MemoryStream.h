#pragma once
// TMemoryStream: a growable scratch stream with direct access to its bytes. Commands use one
// per step to carry bytes between the decoded content, the converters and files. The memory
// grows by half again when a write needs more, and is sized exactly by the first write, so a
// converter that writes its whole output at once sizes it once; bytes that become part of the
// content without being written (SetSize, a write beyond the end) are zero.

#include <string>

#include "platform/BufferStream.h"

class TMemoryStream : public TBufferStream {
public:
    TMemoryStream() = default;
    ~TMemoryStream() override;
    TMemoryStream(TMemoryStream&& other) noexcept;
    TMemoryStream& operator=(TMemoryStream&& other) noexcept;
    // A copy holds the same bytes and position; raises EOutOfMemory when it cannot.
    TMemoryStream(const TMemoryStream& other);
    TMemoryStream& operator=(const TMemoryStream& other);

    int32_t Write(const void* buffer, int32_t count) override;
    // Resizes the memory; new bytes are zero. A position beyond the new size moves to it.
    void SetSize(int32_t newSize) override;
    uint8_t* WriteInPlace(int32_t count) override;

    uint8_t* Memory() { return memory_; }
    const uint8_t* Memory() const { return memory_; }
    int32_t Size() const { return size_; }
    void Clear();

    // Replaces the content by the whole file, position 0. Raises EFOpenError, or EReadError
    // when the file shrinks while it is read.
    void LoadFromFile(const std::string& fileName);
    // Writes the whole content to fileName, replacing it only once every byte is written.
    void SaveToFile(const std::string& fileName) const;

private:
    // Makes the memory hold at least bytes; raises EOutOfMemory when it cannot.
    void Reserve(int64_t bytes);
    // Takes the bytes up to end into the content (zero-filling any not yet in it) and returns
    // where position_ points; raises EOutOfMemory when end does not fit.
    uint8_t* ExtendTo(int64_t end);

    int32_t capacity_ = 0;
};

// Whether a and b hold the same bytes (their positions aside).
bool SameBytes(const TMemoryStream& a, const TMemoryStream& b);

#pragma once
// TPodBdfStream: the decoded content of one PBDF file in one contiguous buffer, itself a byte
// stream. The window keeps one for the whole run: Reset, then LoadFromFile for each file;
// other code reads and patches the content through the stream operations or from Memory().
// The buffer grows in steps of 4096 bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/BufferStream.h"

class TBytePairFinder;
class TFileStream;

class TPodBdfStream : public TBufferStream {
public:
    TPodBdfStream() = default;
    ~TPodBdfStream() override;
    TPodBdfStream(const TPodBdfStream&) = delete;
    TPodBdfStream& operator=(const TPodBdfStream&) = delete;

    void SetSize(int32_t newSize) override;
    int32_t Write(const void* buffer, int32_t count) override;

    // Frees the buffer; Size and Position become 0. XorKey and BlockLength stay.
    void Clear();
    // Clear(), then XorKey and BlockLength become 0.
    void Reset();

    // Replaces the content by the decoded file, in the memory the stream holds when the file
    // fits in it. A zero XorKey is derived from the file; a BlockLength of 0 or less is detected. A
    // BlockLength already positive on entry is taken as the file's: detection is skipped and every
    // block, the first included, is checked. Raises EFOpenError, the checksum error (content then
    // holds every word decoded up to and including the failing block's data words), or an
    // EStreamError for a file too large. With pairs, the content's byte pairs are found as it is
    // decoded (pairs is reset first).
    void LoadFromFile(const std::string& fileName, TBytePairFinder* pairs = nullptr);
    // Writes the content encoded with XorKey and BlockLength; see the class comment of the
    // writer in the source. The file is replaced only once it is complete.
    void SaveToFile(const std::string& fileName) const;
    // What SaveToFile writes, into out at its position. Raises the error SaveToFile raises for
    // a BlockLength of 1 before writing anything (fileName names the file in it).
    void WriteEncoded(TStream& out, const std::string& fileName) const;
    // Raises that error for a BlockLength of 1, a block without data, which cannot be saved.
    void RefuseBlockLengthOne(const std::string& fileName) const;
    // Writes the Size bytes of content, unchanged, into stream at its position.
    void SaveToStream(TStream& stream) const;
    // Writes the Size bytes of content, unchanged, to fileName (the dump), straight from the
    // content; the file is replaced only once it is complete.
    void SaveContentToFile(const std::string& fileName) const;

    uint8_t* Memory() { return memory_; }
    const uint8_t* Memory() const { return memory_; }
    int32_t Size() const { return size_; }
    int32_t Position() const { return position_; }
    int32_t Capacity() const { return capacity_; }

    uint32_t XorKey = 0;     // key of the loaded file; 0 after Reset
    int32_t BlockLength = 0; // block length in words, checksum included; 0: no blocks
    // The bytes of a blocked file after its last whole block, as they were read (no part of the
    // content); a save writes them back after the blocks, so that a file saved unchanged is the
    // file opened, byte for byte. Empty after Clear and for an unblocked file.
    std::vector<uint8_t> TrailingBytes;

    // The largest content a stream holds: the greatest multiple of 4096 below 2^31.
    static constexpr int32_t MaxCapacity = 0x7FFFF000;

private:
    void ReadTrailingBytes(TFileStream& file, int64_t fileSize, size_t contentWords);
    // Rounds newCapacity up to a multiple of 4096 in place and returns the buffer for it.
    uint8_t* Realloc(int32_t& newCapacity);
    void SetCapacity(int32_t newCapacity);
    // Empties the content for a load of bytes, keeping the memory held when they fit in it.
    void EmptyForLoad(int32_t bytes);
    // Sets the capacity for bytes within the memory held; false, changing nothing, when they do
    // not fit in it. No bytes at all free the memory.
    bool KeepMemoryFor(int32_t bytes);

    int32_t capacity_ = 0;
    size_t reserved_ = 0; // bytes of memory held, at least capacity_
};

// The window offers Save, and the CLI saves, only for a blocked file with a 16-bit key.
bool CanSaveEncoded(const TPodBdfStream& stream);

#include "pbdf/PodBdfStream.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "pbdf/PbdfCodec.h"
#include "pbdf/PodConst.h"
#include "platform/FileStream.h"
#include "platform/SafeFileWriter.h"
#include "platform/StreamErrors.h"

namespace {
constexpr int32_t kGrowStep = 4096;
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();

} // namespace

// The buffer is released directly: no virtual call during destruction, nothing that throws.
TPodBdfStream::~TPodBdfStream() {
    std::free(memory_);
}

uint8_t* TPodBdfStream::Realloc(int32_t& newCapacity) {
    if (newCapacity > 0) {
        if (newCapacity > MaxCapacity) {
            throw EOutOfMemory();
        }
        newCapacity = (newCapacity + kGrowStep - 1) / kGrowStep * kGrowStep;
    }
    if (newCapacity == capacity_) {
        return memory_;
    }
    if (newCapacity == 0) {
        std::free(memory_);
        return nullptr;
    }
    if (newCapacity < 0) {
        throw EOutOfMemory();
    }
    void* result = capacity_ == 0 ? std::calloc(static_cast<size_t>(newCapacity), 1)
                                  : std::realloc(memory_, static_cast<size_t>(newCapacity));
    if (result == nullptr) {
        throw EOutOfMemory();
    }
    return static_cast<uint8_t*>(result);
}

void TPodBdfStream::SetCapacity(int32_t newCapacity) {
    uint8_t* pointer = Realloc(newCapacity);
    SetPointer(pointer, size_);
    capacity_ = newCapacity;
}

void TPodBdfStream::SetPointer(uint8_t* pointer, int32_t size) {
    memory_ = pointer;
    size_ = size;
}

void TPodBdfStream::SetSize(int32_t newSize) {
    const int32_t oldPosition = position_;
    SetCapacity(newSize);
    size_ = newSize;
    if (oldPosition > newSize) {
        position_ = newSize;
    }
}

int32_t TPodBdfStream::Read(void* buffer, int32_t count) {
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

int32_t TPodBdfStream::Write(const void* buffer, int32_t count) {
    if (position_ < 0 || count < 0) {
        return 0;
    }
    const int64_t end = int64_t{position_} + count;
    if (end <= 0) {
        return 0;
    }
    if (end > MaxCapacity) {
        throw EOutOfMemory(); // the 32-bit size would wrap
    }
    const auto end32 = static_cast<int32_t>(end);
    if (end32 > size_) {
        if (end32 > capacity_) {
            SetCapacity(end32);
        }
        size_ = end32;
    }
    if (count > 0) {
        std::memcpy(memory_ + position_, buffer, static_cast<size_t>(count));
    }
    position_ = end32;
    return count;
}

int32_t TPodBdfStream::Seek(int32_t offset, uint16_t origin) {
    int64_t target = 0;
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
        return position_;
    }
    // Only a result that a 32-bit position cannot hold is limited.
    position_ = static_cast<int32_t>(
        std::clamp<int64_t>(target, std::numeric_limits<int32_t>::min(), kInt32Max));
    return position_;
}

void TPodBdfStream::Clear() {
    SetCapacity(0);
    size_ = 0;
    position_ = 0;
}

void TPodBdfStream::Reset() {
    Clear();
    XorKey = 0;
    BlockLength = 0;
}

void TPodBdfStream::LoadFromFile(const std::string& fileName) {
    TFileStream file(fileName, TFileStream::fmOpenRead);
    const int64_t fileSize = file.FileSize64();
    if (fileSize > MaxCapacity) {
        throw EStreamError::NamingFile("File too large to load (over 2 GiB): " + fileName,
                                       fileName);
    }
    Clear();
    const auto wholeBytes = static_cast<int32_t>(fileSize / 4 * 4);
    if (wholeBytes == 0) {
        return;
    }
    // One read of all whole words into our own buffer, decoded there in place.
    SetCapacity(wholeBytes);
    try {
        file.ReadBuffer(memory_, wholeBytes);
    } catch (...) {
        Clear();
        throw;
    }
    const Pbdf::TDecodeResult result =
        Pbdf::DecodeFile(reinterpret_cast<uint32_t*>(memory_), fileSize, XorKey, BlockLength);
    size_ = static_cast<int32_t>(result.ContentBytes);
    SetCapacity(size_);
    position_ = size_;
    if (result.ChecksumError) {
        throw EStreamError::NamingFile(PodConst::FormatText(PodConst::SChecksumError, fileName),
                                       fileName);
    }
}

void TPodBdfStream::SaveToStream(TStream& stream) const {
    if (size_ != 0) {
        stream.WriteBuffer(memory_, size_);
    }
}

namespace {
// Encoded words are written about 1 MiB at a time: one write per block of a few KiB would
// make a save markedly slower.
constexpr size_t kWriteWords = size_t{256} * 1024;

// Blocked layout: every whole block of the content, each encoded into its place in a buffer
// of whole blocks (about 1 MiB, at least one block), written whenever it is full. Content
// after the last whole block is not written.
void WriteBlocks(const uint32_t* plain, size_t words, uint32_t xorKey, size_t blockLength,
                 TStream& out) {
    const size_t dataWords = blockLength - 1;
    const size_t blocks = words / dataWords;
    if (blocks == 0) {
        return;
    }
    const size_t blocksPerWrite = std::min(std::max<size_t>(kWriteWords / blockLength, 1), blocks);
    std::vector<uint32_t> buffer(blocksPerWrite * blockLength);
    for (size_t first = 0; first < blocks; first += blocksPerWrite) {
        const size_t n = std::min(blocksPerWrite, blocks - first);
        for (size_t j = 0; j < n; ++j) {
            const size_t k = first + j;
            Pbdf::EncodeBlock(plain + k * dataWords, dataWords, xorKey, k,
                              buffer.data() + j * blockLength);
        }
        out.WriteBuffer(buffer.data(), static_cast<int32_t>(n * blockLength * sizeof(uint32_t)));
    }
}

// Unblocked layout with a key: every whole word XOR the key, encoded about 1 MiB at a time.
void WriteXorWords(const uint32_t* plain, size_t words, uint32_t xorKey, TStream& out) {
    std::vector<uint32_t> chunk(std::min(kWriteWords, words));
    for (size_t done = 0; done < words;) {
        const size_t n = std::min(chunk.size(), words - done);
        Pbdf::EncodeXorWords(plain + done, chunk.data(), n, xorKey);
        out.WriteBuffer(chunk.data(), static_cast<int32_t>(n * sizeof(uint32_t)));
        done += n;
    }
}
} // namespace

// The writer, the loader's inverse. Blocked (BlockLength > 0): the whole blocks of
// BlockLength - 1 data words, each followed by its plain checksum; the first block by XOR,
// later ones chained when the key is 0x7A64. Unblocked with a key: every whole word XOR the
// key. Raw (no blocks, key 0): the bytes as they are.
void TPodBdfStream::SaveToFile(const std::string& fileName) const {
    if (BlockLength == 1) {
        // A block of one word holds no data: nothing could be saved. Refuse before writing.
        throw EStreamError::NamingFile("Cannot save a file with a block length of 1: " + fileName,
                                       fileName);
    }
    TSafeFileWriter out(fileName);
    const auto* plain = reinterpret_cast<const uint32_t*>(memory_);
    const size_t words = static_cast<size_t>(size_) / 4;
    if (BlockLength > 0) {
        WriteBlocks(plain, words, XorKey, static_cast<size_t>(BlockLength), out);
    } else if (XorKey != 0) {
        WriteXorWords(plain, words, XorKey, out);
    } else {
        SaveToStream(out);
    }
    out.Commit();
}

bool CanSaveEncoded(const TPodBdfStream& stream) {
    return stream.BlockLength >= 1 && stream.XorKey < 0x10000;
}

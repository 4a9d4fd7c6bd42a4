#include "pbdf/PodBdfStream.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "pbdf/BytePairFinder.h"
#include "pbdf/PbdfCodec.h"
#include "pbdf/PbdfFileCheck.h"
#include "pbdf/PodConst.h"
#include "platform/FileStream.h"
#include "platform/LargeMemory.h"
#include "platform/SafeFileWriter.h"
#include "platform/StreamErrors.h"
#include "platform/TextUtils.h"

namespace {
constexpr int32_t kGrowStep = 4096;

} // namespace

// The buffer is released directly: no virtual call during destruction, nothing that throws.
TPodBdfStream::~TPodBdfStream() {
    FreeLarge(memory_, reserved_);
}

// The buffer comes from AllocateLarge (a file's content is many MiB). The logical capacity
// follows the 4096-byte rule; the memory held (reserved_) may be larger: a buffer shrinks in
// place while it keeps at least half of its memory, and one that must grow is given half as
// much again, so that a content built by many small writes is not copied at every step.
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
        FreeLarge(memory_, reserved_);
        reserved_ = 0;
        return nullptr;
    }
    if (newCapacity < 0) {
        throw EOutOfMemory();
    }
    const auto wanted = static_cast<size_t>(newCapacity);
    if (capacity_ != 0 && wanted <= reserved_ && wanted >= reserved_ / 2) {
        return memory_;
    }
    const size_t reserve =
        capacity_ == 0 || wanted < reserved_ ? wanted : std::max(wanted, reserved_ + reserved_ / 2);
    void* result = AllocateLarge(reserve);
    if (result == nullptr) {
        throw EOutOfMemory();
    }
    if (capacity_ != 0) {
        std::memcpy(result, memory_, std::min(static_cast<size_t>(capacity_), wanted));
        FreeLarge(memory_, reserved_);
    }
    reserved_ = reserve;
    return static_cast<uint8_t*>(result);
}

void TPodBdfStream::SetCapacity(int32_t newCapacity) {
    memory_ = Realloc(newCapacity);
    capacity_ = newCapacity;
}

// A load replaces the content in the memory already held when the file fits in it: an index
// loads hundreds of files through one stream, and fresh memory costs a page fault for every
// page. A file that does not fit gets new memory only once the old is freed, so that the two
// are never held at once.
void TPodBdfStream::EmptyForLoad(int32_t bytes) {
    size_ = 0;
    position_ = 0;
    TrailingBytes.clear();
    if (!KeepMemoryFor(bytes)) {
        Clear();
        SetCapacity(bytes);
    }
}

bool TPodBdfStream::KeepMemoryFor(int32_t bytes) {
    if (bytes == 0) {
        Clear();
        return true;
    }
    const int64_t rounded = (int64_t{bytes} + kGrowStep - 1) / kGrowStep * kGrowStep;
    if (static_cast<size_t>(rounded) > reserved_) {
        return false;
    }
    capacity_ = static_cast<int32_t>(rounded);
    return true;
}

void TPodBdfStream::SetSize(int32_t newSize) {
    const int32_t oldPosition = position_;
    SetCapacity(newSize);
    size_ = newSize;
    if (oldPosition > newSize) {
        position_ = newSize;
    }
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

void TPodBdfStream::Clear() {
    SetCapacity(0);
    size_ = 0;
    position_ = 0;
    TrailingBytes.clear();
}

void TPodBdfStream::Reset() {
    Clear();
    XorKey = 0;
    BlockLength = 0;
}

namespace {
// The file is read through a buffer of this many words on the stack, which stays in the cache,
// and each chunk is decoded from there into its place in the content: the content's memory is
// written once, and the chunk is read as cheaply as a plain copy of the file.
constexpr size_t kReadChunkWords = 16 * 1024;
} // namespace

void TPodBdfStream::LoadFromFile(const std::string& fileName, TBytePairFinder* pairs) {
    if (pairs != nullptr) {
        pairs->Reset();
    }
    TFileStream file(fileName, TFileStream::fmOpenRead);
    const int64_t fileSize = file.FileSize64();
    RefuseFileTooLarge(fileSize, fileName);
    const auto wholeBytes = static_cast<int32_t>(fileSize / 4 * 4);
    if (wholeBytes == 0) {
        Clear();
        return;
    }
    EmptyForLoad(wholeBytes);
    Pbdf::TFileDecoder decoder(fileSize, XorKey, BlockLength);
    decoder.FindPairs(pairs);
    auto* content = reinterpret_cast<uint32_t*>(memory_);
    try {
        uint32_t chunk[kReadChunkWords];
        while (const size_t words = std::min(decoder.WordsWanted(), kReadChunkWords)) {
            file.ReadBuffer(chunk, static_cast<int32_t>(words * sizeof(uint32_t)));
            decoder.Decode(chunk, words, content);
        }
    } catch (...) {
        Clear();
        throw;
    }
    XorKey = decoder.XorKey();
    BlockLength = decoder.BlockLength();
    size_ = static_cast<int32_t>(decoder.ContentWords() * sizeof(uint32_t));
    KeepMemoryFor(size_);
    position_ = size_;
    if (decoder.ChecksumError()) {
        throw EStreamError::NamingFile(FormatText(PodConst::SChecksumError, fileName), fileName);
    }
    if (BlockLength > 0) {
        ReadTrailingBytes(file, fileSize, decoder.ContentWords());
    }
}

void TPodBdfStream::ReadTrailingBytes(TFileStream& file, int64_t fileSize, size_t contentWords) {
    const auto blocks = static_cast<int64_t>(contentWords / static_cast<size_t>(BlockLength - 1));
    const int64_t blockBytes = blocks * BlockLength * int64_t{sizeof(uint32_t)};
    if (blockBytes >= fileSize) {
        return;
    }
    try {
        TrailingBytes.resize(static_cast<size_t>(fileSize - blockBytes));
        file.SetPosition(static_cast<int32_t>(blockBytes));
        file.ReadBuffer(TrailingBytes.data(), static_cast<int32_t>(TrailingBytes.size()));
    } catch (const std::bad_alloc&) {
        Clear();
        throw EOutOfMemory();
    } catch (...) {
        Clear();
        throw;
    }
}

void TPodBdfStream::SaveToStream(TStream& stream) const {
    if (size_ != 0) {
        stream.WriteBuffer(memory_, size_);
    }
}

void TPodBdfStream::SaveContentToFile(const std::string& fileName) const {
    TSafeFileWriter out(fileName);
    SaveToStream(out);
    out.Commit();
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
    TLargeBuffer buffer(blocksPerWrite * blockLength * sizeof(uint32_t));
    for (size_t first = 0; first < blocks; first += blocksPerWrite) {
        const size_t n = std::min(blocksPerWrite, blocks - first);
        Pbdf::EncodeBlocks(plain + first * dataWords, dataWords, xorKey, first, n,
                           buffer.As<uint32_t>());
        out.WriteBuffer(buffer.Data(), static_cast<int32_t>(n * blockLength * sizeof(uint32_t)));
    }
}

// Unblocked layout with a key: every whole word XOR the key, encoded about 1 MiB at a time.
void WriteXorWords(const uint32_t* plain, size_t words, uint32_t xorKey, TStream& out) {
    const size_t chunkWords = std::min(kWriteWords, words);
    TLargeBuffer chunk(chunkWords * sizeof(uint32_t));
    for (size_t done = 0; done < words;) {
        const size_t n = std::min(chunkWords, words - done);
        Pbdf::EncodeXorWords(plain + done, chunk.As<uint32_t>(), n, xorKey);
        out.WriteBuffer(chunk.Data(), static_cast<int32_t>(n * sizeof(uint32_t)));
        done += n;
    }
}
} // namespace

// The writer, the loader's inverse. Blocked (BlockLength > 0): the whole blocks of
// BlockLength - 1 data words, each followed by its plain checksum; the first block by XOR,
// later ones chained when the key is 0x7A64. Unblocked with a key: every whole word XOR the
// key. Raw (no blocks, key 0): the bytes as they are.
// A blocked file's bytes after its last whole block follow the blocks as they were read.
void TPodBdfStream::SaveToFile(const std::string& fileName) const {
    RefuseBlockLengthOne(fileName);
    TSafeFileWriter out(fileName);
    WriteEncoded(out, fileName);
    out.Commit();
}

void TPodBdfStream::RefuseBlockLengthOne(const std::string& fileName) const {
    if (BlockLength == 1) {
        // A block of one word holds no data: nothing could be saved. Refuse before writing.
        throw EStreamError::NamingFile("Cannot save a file with a block length of 1: " + fileName,
                                       fileName);
    }
}

void TPodBdfStream::WriteEncoded(TStream& out, const std::string& fileName) const {
    RefuseBlockLengthOne(fileName);
    const auto* plain = reinterpret_cast<const uint32_t*>(memory_);
    const size_t words = static_cast<size_t>(size_) / 4;
    if (BlockLength > 0) {
        WriteBlocks(plain, words, XorKey, static_cast<size_t>(BlockLength), out);
        if (!TrailingBytes.empty()) {
            out.WriteBuffer(TrailingBytes.data(), static_cast<int32_t>(TrailingBytes.size()));
        }
    } else if (XorKey != 0) {
        WriteXorWords(plain, words, XorKey, out);
    } else {
        SaveToStream(out);
    }
}

bool CanSaveEncoded(const TPodBdfStream& stream) {
    return stream.BlockLength >= 1 && stream.XorKey < 0x10000;
}

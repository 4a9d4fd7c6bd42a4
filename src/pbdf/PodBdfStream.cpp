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
        throw EStreamError("File too large to load (over 2 GiB): " + fileName);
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
        throw EStreamError(PodConst::FormatText(PodConst::SChecksumError, fileName));
    }
}

void TPodBdfStream::SaveToStream(TStream& stream) const {
    if (size_ != 0) {
        stream.WriteBuffer(memory_, size_);
    }
}

// The writer, the loader's inverse. Blocked (BlockLength > 0): the whole blocks of
// BlockLength - 1 data words, each followed by its plain checksum; bytes after the last whole
// block are not written; the first block by XOR, later ones chained when the key is 0x7A64.
// Unblocked with a key: every whole word XOR the key. Raw (no blocks, key 0): the bytes as
// they are. Words are encoded a chunk at a time into a scratch buffer of about 1 MiB.
void TPodBdfStream::SaveToFile(const std::string& fileName) const {
    if (BlockLength == 1) {
        // A block of one word holds no data: nothing could be saved. Refuse before writing.
        throw EStreamError("Cannot save a file with a block length of 1: " + fileName);
    }
    TSafeFileWriter out(fileName);
    const auto* plain = reinterpret_cast<const uint32_t*>(memory_);
    constexpr size_t kChunkWords = size_t{256} * 1024;
    std::vector<uint32_t> chunk;
    size_t used = 0;
    auto flush = [&] {
        out.WriteBuffer(chunk.data(), static_cast<int32_t>(used * sizeof(uint32_t)));
        used = 0;
    };
    if (BlockLength > 0) {
        const size_t dataWords = static_cast<size_t>(BlockLength) - 1;
        const size_t blocks = static_cast<size_t>(size_) / 4 / dataWords;
        chunk.resize(std::min(kChunkWords, blocks * (dataWords + 1)));
        for (size_t k = 0; k < blocks; ++k) {
            const bool chained = XorKey == Pbdf::ChainedKey && k > 0;
            uint32_t sum = 0;
            uint32_t c = 0;
            for (size_t done = 0; done < dataWords;) {
                if (used == chunk.size()) {
                    flush();
                }
                const size_t n = std::min(dataWords - done, chunk.size() - used);
                const uint32_t* from = plain + k * dataWords + done;
                sum += chained ? Pbdf::EncodeChainedWords(from, chunk.data() + used, n, c)
                               : Pbdf::EncodeXorWords(from, chunk.data() + used, n, XorKey);
                used += n;
                done += n;
            }
            if (used == chunk.size()) {
                flush();
            }
            chunk[used++] = sum;
        }
    } else if (XorKey != 0) {
        const size_t words = static_cast<size_t>(size_) / 4;
        chunk.resize(std::min(kChunkWords, words));
        for (size_t done = 0; done < words;) {
            const size_t n = std::min(words - done, chunk.size());
            Pbdf::EncodeXorWords(plain + done, chunk.data(), n, XorKey);
            used = n;
            flush();
            done += n;
        }
    } else {
        SaveToStream(out);
    }
    if (used > 0) {
        flush();
    }
    out.Commit();
}

bool CanSaveEncoded(const TPodBdfStream& stream) {
    return stream.BlockLength >= 1 && stream.XorKey < 0x10000;
}

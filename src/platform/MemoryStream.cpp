#include "platform/MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "platform/FileStream.h"
#include "platform/SafeFileWriter.h"
#include "platform/StreamErrors.h"

void TMemoryStream::Resize(int64_t newSize) {
    if (newSize < 0 || newSize > std::numeric_limits<int32_t>::max()) {
        throw EOutOfMemory();
    }
    try {
        bytes_.resize(static_cast<size_t>(newSize));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

int32_t TMemoryStream::Read(void* buffer, int32_t count) {
    if (position_ < 0 || count < 0) {
        return 0;
    }
    const int32_t available = Size() - position_;
    if (available <= 0) {
        return 0;
    }
    const int32_t n = std::min(count, available);
    std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

int32_t TMemoryStream::Write(const void* buffer, int32_t count) {
    if (position_ < 0 || count <= 0) {
        return 0;
    }
    const int64_t end = int64_t{position_} + count;
    if (end > Size()) {
        Resize(end);
    }
    std::memcpy(bytes_.data() + position_, buffer, static_cast<size_t>(count));
    position_ = static_cast<int32_t>(end);
    return count;
}

int32_t TMemoryStream::Seek(int32_t offset, uint16_t origin) {
    int64_t target = position_;
    switch (origin) {
    case soFromBeginning:
        target = offset;
        break;
    case soFromCurrent:
        target = int64_t{position_} + offset;
        break;
    case soFromEnd:
        target = int64_t{Size()} + offset;
        break;
    default:
        break;
    }
    position_ = static_cast<int32_t>(std::clamp<int64_t>(
        target, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    return position_;
}

void TMemoryStream::SetSize(int32_t newSize) {
    Resize(newSize);
    position_ = std::min(position_, newSize);
}

void TMemoryStream::Clear() {
    bytes_.clear();
    bytes_.shrink_to_fit();
    position_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    TFileStream file(fileName, TFileStream::fmOpenRead);
    const int32_t size = file.CheckedSize();
    Resize(size);
    position_ = 0;
    file.ReadBuffer(bytes_.data(), size);
}

void TMemoryStream::SaveToFile(const std::string& fileName) const {
    TSafeFileWriter file(fileName);
    file.WriteBuffer(bytes_.data(), Size());
    file.Commit();
}

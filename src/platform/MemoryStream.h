#pragma once
// TMemoryStream: a growable scratch stream with direct access to its bytes. Commands use one
// per step to carry bytes between the decoded content, the converters and files.

#include <string>
#include <vector>

#include "platform/Stream.h"

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;

    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    int32_t Seek(int32_t offset, uint16_t origin) override;
    // Resizes the memory; new bytes are zero. A position beyond the new size moves to it.
    void SetSize(int32_t newSize) override;

    uint8_t* Memory() { return bytes_.data(); }
    const uint8_t* Memory() const { return bytes_.data(); }
    int32_t Size() const { return static_cast<int32_t>(bytes_.size()); }
    void Clear();

    // Replaces the content by the whole file, position 0. Raises EFOpenError, or EReadError
    // when the file shrinks while it is read.
    void LoadFromFile(const std::string& fileName);
    // Writes the whole content to fileName, replacing it only once every byte is written.
    void SaveToFile(const std::string& fileName) const;

private:
    void Resize(int64_t newSize);

    std::vector<uint8_t> bytes_;
    int32_t position_ = 0;
};

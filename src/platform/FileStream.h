#pragma once
// TFileStream: a byte stream over an open file. fmOpenRead opens an existing file that others
// may read but not write meanwhile; fmCreate creates or truncates a file held exclusively.
// Reads and writes go straight to the file descriptor in one call per request (large reads).

#include <string>

#include "platform/Stream.h"

class TFileStream : public TStream {
public:
    enum Mode { fmOpenRead, fmCreate };

    TFileStream(const std::string& fileName, Mode mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    int32_t Seek(int32_t offset, uint16_t origin) override;
    void SetSize(int32_t newSize) override;
    std::error_code LastSystemError() const override { return lastError_; }

    const std::string& FileName() const { return fileName_; }
    // The file's size in bytes, as large as the file system allows.
    int64_t FileSize64() const;
    // The file's size, or an EStreamError naming the file when it exceeds what a stream holds.
    int32_t CheckedSize() const;

protected:
    // Takes over an already open descriptor (used by TSafeFileWriter).
    TFileStream(int fd, std::string fileName);
    void CloseHandle();
    // Forgets the descriptor without closing it (the caller has taken it over).
    void ReleaseHandle() { fd_ = -1; }
    int Handle() const { return fd_; }

private:
    int fd_ = -1;
    std::string fileName_;
    std::error_code lastError_;
};

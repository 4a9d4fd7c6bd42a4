#pragma once
// TFileStream: a byte stream over an open file. fmOpenRead opens an existing file that others
// may read but not write meanwhile; fmCreate creates or truncates a file held exclusively.
// Reads and writes go straight to the operating system in one call per request (large reads).
// FileStreamPosix.cpp and FileStreamWindows.cpp hold the two systems' calls.

#include <cstdint>
#include <string>

#include "platform/Stream.h"

class TFileStream : public TStream {
public:
    enum Mode { fmOpenRead, fmCreate };
    // The system's handle of an open file: a descriptor on POSIX, a HANDLE on Windows (whose
    // INVALID_HANDLE_VALUE is -1 too).
    using THandle = std::intptr_t;
    static constexpr THandle NoHandle = -1;

    TFileStream(const std::string& fileName, Mode mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    int32_t Seek(int32_t offset, uint16_t origin) override;
    void SetSize(int32_t newSize) override;
    std::error_code LastSystemError() const override { return lastError_; }

    // The file's size in bytes, as large as the file system allows.
    int64_t FileSize64() const;
    // The file's size, or an EStreamError naming the file when it exceeds what a stream holds.
    int32_t CheckedSize() const;

protected:
    // Takes over an already open handle (used by TSafeFileWriter).
    TFileStream(THandle handle, std::string fileName);
    void CloseHandle();
    // Forgets the handle without closing it (the caller has taken it over).
    void ReleaseHandle() { handle_ = NoHandle; }
    THandle Handle() const { return handle_; }

private:
    // One system call's share of a read or write (FileStreamPosix.cpp, FileStreamWindows.cpp):
    // the bytes moved, 0 at the end of the file, or -1 with lastError_ set.
    int32_t ReadOnce(char* out, int32_t count);
    int32_t WriteOnce(const char* in, int32_t count);

    THandle handle_ = NoHandle;
    std::string fileName_;
    std::error_code lastError_;
};

#include "platform/FileStream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <utility>

#include "platform/StreamErrors.h"

TFileStream::TFileStream(const std::string& fileName, Mode mode) : fileName_(fileName) {
    if (mode == fmOpenRead) {
        fd_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            throw EFOpenError(fileName, ErrnoCode(errno));
        }
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {
            const int reason = S_ISDIR(st.st_mode) ? EISDIR : errno;
            CloseHandle();
            throw EFOpenError(fileName, ErrnoCode(reason));
        }
        // Advisory: writers that honour locks wait while we read.
        (void)::flock(fd_, LOCK_SH | LOCK_NB);
    } else {
        fd_ = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            throw EFCreateError(fileName, ErrnoCode(errno));
        }
        (void)::flock(fd_, LOCK_EX | LOCK_NB);
    }
}

TFileStream::TFileStream(int fd, std::string fileName) : fd_(fd), fileName_(std::move(fileName)) {}

TFileStream::~TFileStream() {
    CloseHandle();
}

void TFileStream::CloseHandle() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

int32_t TFileStream::Read(void* buffer, int32_t count) {
    if (count <= 0) {
        return 0;
    }
    auto* out = static_cast<char*>(buffer);
    int32_t done = 0;
    lastError_ = {};
    while (done < count) {
        const ssize_t n = ::read(fd_, out + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            lastError_ = ErrnoCode(errno);
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<int32_t>(n);
    }
    return done;
}

int32_t TFileStream::Write(const void* buffer, int32_t count) {
    if (count <= 0) {
        return 0;
    }
    const auto* in = static_cast<const char*>(buffer);
    int32_t done = 0;
    lastError_ = {};
    while (done < count) {
        const ssize_t n = ::write(fd_, in + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            lastError_ = ErrnoCode(errno);
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<int32_t>(n);
    }
    return done;
}

int32_t TFileStream::Seek(int32_t offset, uint16_t origin) {
    int whence = SEEK_SET;
    if (origin == soFromCurrent) {
        whence = SEEK_CUR;
    } else if (origin == soFromEnd) {
        whence = SEEK_END;
    } else if (origin != soFromBeginning) {
        whence = SEEK_CUR;
        offset = 0;
    }
    const off_t result = ::lseek(fd_, offset, whence);
    if (result < 0 || result > std::numeric_limits<int32_t>::max()) {
        return -1;
    }
    return static_cast<int32_t>(result);
}

void TFileStream::SetSize(int32_t newSize) {
    if (newSize < 0) {
        throw EWriteError();
    }
    if (::ftruncate(fd_, newSize) != 0) {
        throw EWriteError(ErrnoCode(errno));
    }
}

int64_t TFileStream::FileSize64() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        return 0;
    }
    return st.st_size;
}

int32_t TFileStream::CheckedSize() const {
    const int64_t size = FileSize64();
    if (size > std::numeric_limits<int32_t>::max()) {
        throw EStreamError::NamingFile("File too large (over 2 GiB): " + fileName_, fileName_);
    }
    return static_cast<int32_t>(size);
}

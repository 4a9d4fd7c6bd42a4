// TFileStream on POSIX: a file descriptor, with advisory flock() standing in for share modes.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "platform/FileStream.h"
#include "platform/StreamErrors.h"

namespace {
int Fd(TFileStream::THandle handle) {
    return static_cast<int>(handle);
}

// A FIFO, device or socket holds no file's bytes: a device like /dev/zero would give endless
// bytes, /dev/null none, a FIFO whatever another program writes.
std::error_code NotRegular() {
    return FileRefusalCode(EFileRefusal::NotRegularFile);
}
} // namespace

TFileStream::TFileStream(const std::string& fileName, Mode mode) : fileName_(fileName) {
    int fd = -1;
    if (mode == fmOpenRead) {
        // Without blocking: opening a FIFO would otherwise wait for a writer for ever. What was
        // opened is looked at through the descriptor, so it is the file that is then read.
        fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            throw EFOpenError(fileName, ErrnoCode(errno));
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            const std::error_code reason = S_ISDIR(st.st_mode)   ? ErrnoCode(EISDIR)
                                           : S_ISREG(st.st_mode) ? ErrnoCode(errno)
                                                                 : NotRegular();
            ::close(fd);
            throw EFOpenError(fileName, reason);
        }
        (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        // Advisory: writers that honour locks wait while we read.
        (void)::flock(fd, LOCK_SH | LOCK_NB);
    } else {
        fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) {
            throw EFCreateError(fileName, ErrnoCode(errno));
        }
        (void)::flock(fd, LOCK_EX | LOCK_NB);
    }
    handle_ = fd;
}

void TFileStream::CloseHandle() {
    if (handle_ != NoHandle) {
        ::close(Fd(handle_));
        handle_ = NoHandle;
    }
}

int32_t TFileStream::ReadOnce(char* out, int32_t count) {
    ssize_t n = 0;
    do {
        n = ::read(Fd(handle_), out, static_cast<size_t>(count));
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        lastError_ = ErrnoCode(errno);
        return -1;
    }
    return static_cast<int32_t>(n);
}

int32_t TFileStream::WriteOnce(const char* in, int32_t count) {
    ssize_t n = 0;
    do {
        n = ::write(Fd(handle_), in, static_cast<size_t>(count));
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        lastError_ = ErrnoCode(errno);
        return -1;
    }
    return static_cast<int32_t>(n);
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
    const off_t result = ::lseek(Fd(handle_), offset, whence);
    if (result < 0 || result > std::numeric_limits<int32_t>::max()) {
        return -1;
    }
    return static_cast<int32_t>(result);
}

void TFileStream::SetSize(int32_t newSize) {
    if (newSize < 0) {
        throw EWriteError();
    }
    if (::ftruncate(Fd(handle_), newSize) != 0) {
        throw EWriteError(ErrnoCode(errno));
    }
}

int64_t TFileStream::FileSize64() const {
    struct stat st {};
    if (::fstat(Fd(handle_), &st) != 0) {
        return 0;
    }
    return st.st_size;
}

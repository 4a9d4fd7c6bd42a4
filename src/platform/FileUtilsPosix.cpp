// The file-system calls of FileUtils.h on POSIX.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/FileSystemFallbacks.h"
#include "platform/FileUtils.h"

bool FileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {
// A hard link; refused as on FAT when the fallbacks say so.
bool HardLink(const std::string& from, const std::string& to) {
    if (ForcedFileSystemFallbacks().NoHardLinks) {
        errno = EPERM;
        return false;
    }
    return ::link(from.c_str(), to.c_str()) == 0;
}
} // namespace

bool MoveFileNoReplace(const std::string& from, const std::string& to) {
#ifdef SYS_renameat2
    if (!ForcedFileSystemFallbacks().NoNoReplaceRename) {
        constexpr unsigned kRenameNoReplace = 1;
        if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(),
                      kRenameNoReplace) == 0) {
            return true;
        }
        if (errno != ENOSYS && errno != EINVAL) {
            return false;
        }
    }
#endif
    // File systems without renameat2: a hard link refuses an existing name just the same.
    if (HardLink(from, to)) {
        ::unlink(from.c_str());
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
    // Neither (FAT, some network and FUSE file systems): a plain rename while the name is
    // free. Another program could take the name between the look and the rename.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0 || errno != ENOENT) {
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool LinkFileNoReplace(const std::string& from, const std::string& to) {
    return HardLink(from, to);
}

namespace {
// Copies every byte of in to out; false when a read or write fails.
bool CopyBytes(int in, int out) {
    std::vector<char> buffer(size_t{1} << 20);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got == 0) {
            return true;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer.data() + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR) {
                continue;
            }
            if (put <= 0) {
                return false;
            }
            done += put;
        }
    }
}
} // namespace

bool CopyFileNoReplace(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return false;
    }
    struct stat st {};
    const int out = ::fstat(in, &st) == 0
                        ? ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)
                        : -1;
    if (out < 0) {
        ::close(in);
        return false;
    }
    (void)::fchown(out, st.st_uid, st.st_gid); // only root may give a file away
    const bool copied =
        CopyBytes(in, out) && ::fchmod(out, st.st_mode & 07777) == 0 && ::fsync(out) == 0;
    ::close(in);
    if (::close(out) != 0 || !copied) {
        ::unlink(to.c_str());
        return false;
    }
    return true;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

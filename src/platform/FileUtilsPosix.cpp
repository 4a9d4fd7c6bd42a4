// The file-system calls of FileUtils.h on POSIX.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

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

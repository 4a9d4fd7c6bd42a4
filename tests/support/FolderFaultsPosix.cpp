// The folder faults on POSIX: mode bits and, for root, the immutable flag; RLIMIT_FSIZE.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "FolderFaults.h"

namespace fixtures {

namespace {
// Reads the inode flags first and changes one bit, so the folder's other flags survive the switch
// on and off. False when the folder cannot be opened or either ioctl is refused.
bool SetImmutable(const std::filesystem::path& folder, bool on) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    bool ok = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return ok;
}
} // namespace

ReadOnlyFolder::ReadOnlyFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
    ::chmod(folder_.c_str(), 0555);
    // A user other than root never tries the flag: immutable_ stays false, yet active_ is true on
    // the mode bits alone. Root whose ioctl fails gets false for both.
    immutable_ = ::geteuid() == 0 && SetImmutable(folder_, true);
    active_ = ::geteuid() != 0 || immutable_;
}

void ReadOnlyFolder::Release() {
    // The flag goes first, since an immutable folder refuses chmod. Clearing immutable_ makes a
    // second call, from the destructor, repeat just the chmod.
    if (immutable_) {
        SetImmutable(folder_, false);
        immutable_ = false;
    }
    ::chmod(folder_.c_str(), 0755);
    active_ = false;
}

FileSizeLimit::FileSizeLimit(std::uint64_t limit) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered{};
    ::getrlimit(RLIMIT_FSIZE, &lowered);
    previousSoft_ = lowered.rlim_cur;
    // The hard limit stays as it was, so the destructor may raise the soft one again without
    // privileges.
    lowered.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit restored{};
    ::getrlimit(RLIMIT_FSIZE, &restored);
    restored.rlim_cur = previousSoft_;
    ::setrlimit(RLIMIT_FSIZE, &restored);
    std::signal(SIGXFSZ, previousHandler_);
}

bool MakeFifo(const std::filesystem::path& path) {
    return ::mkfifo(path.c_str(), 0600) == 0;
}

} // namespace fixtures

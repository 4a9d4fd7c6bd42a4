// POSIX build of the pending file: Linux's unnamed temporary file (O_TMPFILE) where the file
// system has it, linked into place through /proc/self/fd; a named temporary file elsewhere.
// Also what is at a target (lstat, then the chain of links by readlink) and the two other ways
// of writing it: into a device, FIFO or socket directly, and into a file of several names in
// place.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/FileSystemFallbacks.h"
#include "platform/FileUtils.h"
#include "platform/PendingFile.h"
#include "platform/StreamErrors.h"

namespace {

size_t NameMax(const std::string& folder) {
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<size_t>(limit) : 255;
}

std::string TemplateFor(const std::string& targetName) {
    return PendingNameTemplate(targetName, NameMax(FolderOfTarget(targetName)));
}

// An unnamed file can only be linked through its /proc entry; without /proc it is not used.
bool UnnamedFilesUsable() {
    return !ForcedFileSystemFallbacks().NoUnnamedTempFiles && ::access("/proc/self/fd", X_OK) == 0;
}

// Gives the unnamed file behind fd the name to; false with errno set when that fails.
bool LinkUnnamed(int fd, const std::string& to) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Gives the new file the owner, group and permission bits of the file it replaces (where the
// process may: only root may give a file away, so EPERM leaves it the process's own), or the
// usual 0666 less umask for a new file. The owner first: a change of owner clears set-id bits.
void TakeOwnerAndMode(int fd, const std::string& targetName) {
    struct stat st {};
    if (::stat(targetName.c_str(), &st) == 0) {
        struct stat own {};
        if (::fstat(fd, &own) == 0 && (own.st_uid != st.st_uid || own.st_gid != st.st_gid)) {
            (void)::fchown(fd, st.st_uid, st.st_gid);
        }
        (void)::fchmod(fd, st.st_mode & 07777);
        return;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    (void)::fchmod(fd, 0666 & ~mask);
}

// Longer chains are taken for a loop, as the system itself does (ELOOP).
constexpr int kMaxLinkHops = 40;

// The target of the symbolic link name, taken from the link's folder when it is relative.
bool ReadLink(const std::string& name, std::string& to) {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = ::readlink(name.c_str(), buffer.data(), buffer.size());
        if (n < 0) {
            return false;
        }
        if (static_cast<size_t>(n) < buffer.size()) {
            const std::string link(buffer.data(), static_cast<size_t>(n));
            to = !link.empty() && link[0] == '/' ? link : ExtractFilePath(name) + link;
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Follows the chain of symbolic links from name to the first name that is no link (and may not
// exist). False with errno set when a link cannot be read or the chain loops.
bool FollowLinks(std::string& name) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return true;
        }
        if (!ReadLink(name, name)) {
            return false;
        }
    }
    errno = ELOOP;
    return false;
}

// How a target of this kind is written, or why it is refused.
TWriteTarget Classify(const struct stat& st, const std::string& path,
                      const std::string& targetName) {
    if (S_ISREG(st.st_mode)) {
        return {st.st_nlink > 1 ? TTargetKind::LinkedFile : TTargetKind::File, path};
    }
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
        return {TTargetKind::Stream, path};
    }
    if (S_ISDIR(st.st_mode)) {
        throw EFCreateError(targetName, ErrnoCode(EISDIR));
    }
    // A block device (a disk) is never written over as if it were a file.
    throw EFCreateError(targetName, FileRefusalCode(EFileRefusal::NotRegularFile));
}

int ConnectSocket(const std::string& path, const std::string& targetName) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        throw EFCreateError(targetName, ErrnoCode(ENAMETOOLONG));
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw EFCreateError(targetName, ErrnoCode(errno));
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int reason = errno;
        ::close(fd);
        throw EFCreateError(targetName, ErrnoCode(reason));
    }
    return fd;
}

int Fd(const TPendingFile& file) {
    return static_cast<int>(file.Handle);
}

void CloseFd(TPendingFile& file) {
    if (file.Handle >= 0) {
        ::close(Fd(file));
        file.Handle = -1;
    }
}

// Publishes an unnamed file. A new target gets its name directly; an existing one is replaced
// by a rename from a temporary name, the only moment a crash can leave a (complete) named file.
void PublishUnnamed(TPendingFile& file, const std::string& targetName) {
    if (LinkUnnamed(Fd(file), targetName)) {
        return;
    }
    if (errno != EEXIST) {
        throw EFCreateError(targetName, ErrnoCode(errno));
    }
    const std::string pattern = TemplateFor(targetName);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = RandomPendingName(pattern);
        if (LinkUnnamed(Fd(file), name)) {
            file.Name = name;
            if (::rename(name.c_str(), targetName.c_str()) != 0) {
                throw EFCreateError(targetName, ErrnoCode(errno));
            }
            file.Name.clear();
            return;
        }
        if (errno != EEXIST) {
            throw EFCreateError(targetName, ErrnoCode(errno));
        }
    }
    throw EFCreateError(targetName, std::make_error_code(std::errc::file_exists));
}

} // namespace

TPendingFile CreatePendingFile(const std::string& targetName) {
    const std::string folder = FolderOfTarget(targetName);
    if (UnnamedFilesUsable()) {
        // Readable too: a file of several names is filled in place from it (CopyPendingFileInto).
        const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0) {
            return {fd, {}};
        }
        // Refused by the file system (or an old kernel): a named temporary file serves.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            throw EFCreateError(targetName, ErrnoCode(errno));
        }
    }
    std::string pattern = TemplateFor(targetName);
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0) {
        throw EFCreateError(targetName, ErrnoCode(errno));
    }
    return {fd, std::string(buffer.data())};
}

void PublishPendingFile(TPendingFile& file, const std::string& targetName) {
    TakeOwnerAndMode(Fd(file), targetName);
    if (::fsync(Fd(file)) != 0) {
        const int reason = errno;
        CloseFd(file);
        throw EWriteError(ErrnoCode(reason));
    }
    if (file.Name.empty()) {
        try {
            PublishUnnamed(file, targetName);
        } catch (...) {
            CloseFd(file);
            throw;
        }
        CloseFd(file);
    } else {
        const int fd = Fd(file);
        file.Handle = -1;
        if (::close(fd) != 0) {
            throw EWriteError(ErrnoCode(errno));
        }
        if (::rename(file.Name.c_str(), targetName.c_str()) != 0) {
            throw EFCreateError(targetName, ErrnoCode(errno));
        }
        file.Name.clear();
    }
}

void DiscardPendingFile(TPendingFile& file) {
    CloseFd(file);
    if (!file.Name.empty()) {
        ::unlink(file.Name.c_str());
        file.Name.clear();
    }
}

void FlushFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

TWriteTarget InspectWriteTarget(const std::string& targetName) {
    struct stat own {};
    if (::lstat(targetName.c_str(), &own) != 0) {
        // Nothing there (or a folder on the way that cannot be searched: the creation says so).
        return {TTargetKind::Absent, targetName};
    }
    if (!S_ISLNK(own.st_mode)) {
        return Classify(own, targetName, targetName);
    }
    struct stat led {};
    std::string real = targetName;
    if (::stat(targetName.c_str(), &led) != 0) {
        // A link to no file yet: the file is made where the chain ends.
        if (errno != ENOENT || !FollowLinks(real)) {
            throw EFCreateError(targetName, ErrnoCode(errno));
        }
        return {TTargetKind::Absent, real};
    }
    if (!S_ISREG(led.st_mode)) {
        // A device, FIFO or socket is opened through the link (as /dev/stdout must be).
        return Classify(led, targetName, targetName);
    }
    struct stat found {};
    if (!FollowLinks(real) || ::lstat(real.c_str(), &found) != 0) {
        throw EFCreateError(targetName, ErrnoCode(errno));
    }
    // A link the chain cannot name (a /proc entry of a deleted file) is not written through.
    if (found.st_dev != led.st_dev || found.st_ino != led.st_ino) {
        throw EFCreateError(targetName, ErrnoCode(ENOENT));
    }
    return Classify(found, real, targetName);
}

std::intptr_t OpenStreamTarget(const TWriteTarget& target, const std::string& targetName) {
    struct stat st {};
    if (::stat(target.Path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
        return ConnectSocket(target.Path, targetName);
    }
    // Without blocking, so that a FIFO without a reader fails (ENXIO) instead of waiting.
    const int fd = ::open(target.Path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int reason = errno;
        throw EFCreateError(targetName, reason == ENXIO && S_ISFIFO(st.st_mode)
                                            ? FileRefusalCode(EFileRefusal::NoReader)
                                            : ErrnoCode(reason));
    }
    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

void CopyPendingFileInto(TPendingFile& file, const std::string& targetName, bool& overwritten) {
    overwritten = false;
    const int from = Fd(file);
    struct stat written {};
    if (::fstat(from, &written) != 0) {
        const int reason = errno;
        CloseFd(file);
        throw EWriteError(ErrnoCode(reason));
    }
    const int to = ::open(targetName.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (to < 0) {
        const int reason = errno;
        CloseFd(file);
        throw EFCreateError(targetName, ErrnoCode(reason));
    }
    int reason = 0;
    struct stat old {};
    const bool measured = ::fstat(to, &old) == 0;
    if (!measured) {
        reason = errno;
    } else if (written.st_size > old.st_size) {
        // Room first: should the disk be full, not one old byte is overwritten yet. A file
        // system that cannot reserve room is written as it is.
        const int reserved = ::posix_fallocate(to, 0, written.st_size);
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) {
            (void)::ftruncate(to, old.st_size);
            reason = reserved;
        }
    }
    std::vector<char> buffer(reason == 0 ? size_t{1} << 20 : 0);
    for (off_t at = 0; reason == 0 && at < written.st_size;) {
        const auto want = static_cast<size_t>(
            std::min<off_t>(written.st_size - at, static_cast<off_t>(buffer.size())));
        const ssize_t got = ::pread(from, buffer.data(), want, at);
        if (got <= 0) {
            reason = got < 0 ? errno : EIO;
            break;
        }
        overwritten = true;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put =
                ::pwrite(to, buffer.data() + done, static_cast<size_t>(got - done), at + done);
            if (put < 0 && errno == EINTR) {
                continue;
            }
            if (put <= 0) {
                reason = put < 0 ? errno : EIO;
                break;
            }
            done += put;
        }
        at += got;
    }
    if (reason == 0 && written.st_size < old.st_size) {
        overwritten = true;
    }
    if (reason == 0 && (::ftruncate(to, written.st_size) != 0 || ::fsync(to) != 0)) {
        reason = errno;
    }
    if (::close(to) != 0 && reason == 0) {
        reason = errno;
    }
    CloseFd(file);
    if (reason != 0) {
        throw EWriteError(ErrnoCode(reason));
    }
}

// POSIX build of the pending file: Linux's unnamed temporary file (O_TMPFILE) where the file
// system has it, linked into place through /proc/self/fd; a named temporary file elsewhere.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

mode_t ModeFor(const std::string& targetName) {
    struct stat st {};
    if (::stat(targetName.c_str(), &st) == 0) {
        return st.st_mode & 07777;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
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
        const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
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
    (void)::fchmod(Fd(file), ModeFor(targetName));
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

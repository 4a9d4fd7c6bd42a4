#include "platform/SafeFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/FileUtils.h"
#include "platform/StreamErrors.h"

TSafeFileWriter::TTempFile TSafeFileWriter::CreateTemp(const std::string& targetName) {
    // A folder, or a file nobody may write (its owner's write bit clear), is not replaced:
    // writing through a temporary file and a rename would otherwise bypass the protection.
    struct stat st {};
    if (::stat(targetName.c_str(), &st) == 0 &&
        (S_ISDIR(st.st_mode) || (st.st_mode & S_IWUSR) == 0)) {
        throw EFCreateError(targetName);
    }
    std::string pattern =
        ExtractFilePath(targetName) + "." + ExtractFileName(targetName) + ".velvane-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0) {
        throw EFCreateError(targetName);
    }
    return {fd, std::string(buffer.data())};
}

TSafeFileWriter::TSafeFileWriter(const std::string& targetName)
    : TSafeFileWriter(targetName, CreateTemp(targetName)) {}

TSafeFileWriter::TSafeFileWriter(const std::string& targetName, TTempFile temp)
    : TFileStream(temp.Fd, targetName), targetName_(targetName), tempName_(std::move(temp.Name)) {}

TSafeFileWriter::~TSafeFileWriter() {
    if (!committed_) {
        CloseHandle();
        ::unlink(tempName_.c_str());
    }
}

void TSafeFileWriter::Commit() {
    // A replaced file keeps its permission bits; a new one gets the usual 0666 less umask.
    struct stat st {};
    mode_t mode = 0;
    if (::stat(targetName_.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    const int fd = Handle();
    (void)::fchmod(fd, mode);
    ReleaseHandle();
    if (::close(fd) != 0) {
        throw EWriteError();
    }
    if (::rename(tempName_.c_str(), targetName_.c_str()) != 0) {
        throw EFCreateError(targetName_);
    }
    committed_ = true;
}

// The file-system calls of FileUtils.h on Windows, with UTF-16 names.
#include <windows.h>

#include "platform/FileSystemFallbacks.h"
#include "platform/FileUtils.h"
#include "platform/WideText.h"

namespace {
DWORD Attributes(const std::string& path) {
    return path.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(WidePath(path).c_str());
}
} // namespace

bool FileExists(const std::string& path) {
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::string& path) {
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool MoveFileNoReplace(const std::string& from, const std::string& to) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when to exists.
    return ::MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

bool LinkFileNoReplace(const std::string& from, const std::string& to) {
    // Refused as on FAT when the fallbacks say so.
    if (ForcedFileSystemFallbacks().NoHardLinks) {
        return false;
    }
    return ::CreateHardLinkW(WidePath(to).c_str(), WidePath(from).c_str(), nullptr) != 0;
}

bool CopyFileNoReplace(const std::string& from, const std::string& to) {
    // With bFailIfExists an existing to is never replaced; the copy keeps from's attributes.
    return ::CopyFileW(WidePath(from).c_str(), WidePath(to).c_str(), TRUE) != 0;
}

namespace {
// The volume and file index of the file name leads to; false when it cannot be opened.
bool FileIdentity(const std::string& name, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE h = ::CreateFileW(WidePath(name).c_str(), 0,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool known = ::GetFileInformationByHandle(h, &info) != 0;
    ::CloseHandle(h);
    return known;
}
} // namespace

bool SameFile(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION first{};
    BY_HANDLE_FILE_INFORMATION second{};
    return FileIdentity(a, first) && FileIdentity(b, second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

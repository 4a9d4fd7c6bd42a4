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

// Windows build of the pending file: a named temporary file beside the target (Windows has no
// unnamed file that can be given a name later), made with CREATE_NEW under a random name,
// flushed with FlushFileBuffers and put in the target's place by ReplaceFileW, which keeps the
// replaced file's attributes and access rights, or by MoveFileExW for a new target.
#include <windows.h>

#include <utility>

#include "platform/PendingFile.h"
#include "platform/StreamErrors.h"
#include "platform/WideText.h"
#include "platform/WindowsErrors.h"

namespace {
// NTFS and FAT allow 255 UTF-16 units a name; a UTF-8 name never has fewer bytes than that.
constexpr size_t kNameMax = 255;

HANDLE Win(const TPendingFile& file) {
    return reinterpret_cast<HANDLE>(file.Handle);
}

// Closes the file; false when Windows reports a failure.
bool CloseFile(TPendingFile& file) {
    if (file.Handle == -1) {
        return true;
    }
    const bool closed = ::CloseHandle(Win(file)) != 0;
    file.Handle = -1;
    return closed;
}
} // namespace

TPendingFile CreatePendingFile(const std::string& targetName) {
    const std::string pattern = PendingNameTemplate(targetName, kNameMax);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = RandomPendingName(pattern);
        // Others may read it meanwhile, as on POSIX, but neither write nor remove it.
        HANDLE h = ::CreateFileW(WidePath(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            return {reinterpret_cast<std::intptr_t>(h), std::move(name)};
        }
        if (::GetLastError() != ERROR_FILE_EXISTS) {
            throw EFCreateError(targetName, LastWindowsError());
        }
    }
    throw EFCreateError(targetName, WindowsErrorCode(ERROR_FILE_EXISTS));
}

void PublishPendingFile(TPendingFile& file, const std::string& targetName) {
    std::error_code reason;
    if (!::FlushFileBuffers(Win(file))) {
        reason = LastWindowsError();
    }
    if (!CloseFile(file) && !reason) {
        reason = LastWindowsError();
    }
    if (reason) {
        throw EWriteError(reason);
    }
    // Absolute names: wine's ReplaceFileW fails on relative ones.
    const std::wstring temp = FullWidePath(file.Name);
    const std::wstring target = FullWidePath(targetName);
    bool published = ::ReplaceFileW(target.c_str(), temp.c_str(), nullptr,
                                    REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                                    nullptr, nullptr) != 0;
    // No file to replace (a new target, or one removed meanwhile): a move, flushed to the disk
    // before it returns.
    if (!published && ::GetLastError() == ERROR_FILE_NOT_FOUND) {
        published = ::MoveFileExW(temp.c_str(), target.c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    }
    if (!published) {
        throw EFCreateError(targetName, LastWindowsError());
    }
    file.Name.clear();
}

void DiscardPendingFile(TPendingFile& file) {
    CloseFile(file);
    if (!file.Name.empty()) {
        ::DeleteFileW(WidePath(file.Name).c_str());
        file.Name.clear();
    }
}

void FlushFolder(const std::string&) {
    // Nothing to do: ReplaceFileW and MoveFileExW with write-through put the name on the disk.
}

// Windows build of the pending file: a named temporary file beside the target (Windows has no
// unnamed file that can be given a name later), made with CREATE_NEW under a random name,
// flushed with FlushFileBuffers and put in the target's place by ReplaceFileW, which keeps the
// replaced file's attributes and access rights, or by MoveFileExW for a new target.
// What is at a target is asked of the handle opened on it: its type (a device such as NUL or
// CON, or a pipe, is written as a stream), its number of links, and for a symbolic link the final
// path it leads to.
#include <windows.h>

#include <algorithm>
#include <utility>
#include <vector>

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
// The path a symbolic link's handle leads to, in the ordinary C:\... form where it has one.
std::string FinalPath(HANDLE handle) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n =
            ::GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) {
            return {};
        }
        if (n < buffer.size()) {
            std::wstring path(buffer.data(), n);
            if (path.size() > 6 && path.starts_with(LR"(\\?\)") && path[5] == L':') {
                path.erase(0, 4);
            }
            return WideToUtf8(path);
        }
        buffer.resize(n + 1);
    }
}
} // namespace

TWriteTarget InspectWriteTarget(const std::string& targetName) {
    const std::wstring name = WidePath(targetName);
    HANDLE h =
        ::CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return {TTargetKind::Absent, targetName}; // the creation reports any other reason
    }
    TWriteTarget target{TTargetKind::File, targetName};
    std::error_code refusal;
    const DWORD type = ::GetFileType(h);
    BY_HANDLE_FILE_INFORMATION info{};
    if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
        target.Kind = TTargetKind::Stream;
    } else if (!::GetFileInformationByHandle(h, &info)) {
        refusal = LastWindowsError();
    } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        refusal = std::make_error_code(std::errc::is_a_directory);
    } else {
        target.Kind = info.nNumberOfLinks > 1 ? TTargetKind::LinkedFile : TTargetKind::File;
        const DWORD attributes = ::GetFileAttributesW(name.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            const std::string real = FinalPath(h);
            if (!real.empty()) {
                target.Path = real;
            }
        }
    }
    ::CloseHandle(h);
    if (refusal) {
        throw EFCreateError(targetName, refusal);
    }
    return target;
}

std::intptr_t OpenStreamTarget(const TWriteTarget& target, const std::string& targetName) {
    HANDLE h =
        ::CreateFileW(WidePath(target.Path).c_str(), GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        throw EFCreateError(targetName, LastWindowsError());
    }
    return reinterpret_cast<std::intptr_t>(h);
}

void CopyPendingFileInto(TPendingFile& file, const std::string& targetName, bool& overwritten) {
    overwritten = false;
    HANDLE from = Win(file);
    LARGE_INTEGER size{};
    LARGE_INTEGER start{};
    if (!::GetFileSizeEx(from, &size) || !::SetFilePointerEx(from, start, nullptr, FILE_BEGIN)) {
        const std::error_code reason = LastWindowsError();
        CloseFile(file);
        throw EWriteError(reason);
    }
    HANDLE to = ::CreateFileW(WidePath(targetName).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (to == INVALID_HANDLE_VALUE) {
        const std::error_code reason = LastWindowsError();
        CloseFile(file);
        throw EFCreateError(targetName, reason);
    }
    std::error_code reason;
    LARGE_INTEGER old{};
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile = size;
    // Room first (the file's new end), so that a full disk leaves every old byte in place.
    if (!::GetFileSizeEx(to, &old)) {
        reason = LastWindowsError();
    } else if (size.QuadPart > old.QuadPart &&
               !::SetFileInformationByHandle(to, FileEndOfFileInfo, &end, sizeof end)) {
        reason = LastWindowsError();
    }
    std::vector<char> buffer(reason ? 0 : size_t{1} << 20);
    for (LONGLONG done = 0; !reason && done < size.QuadPart;) {
        const auto want = static_cast<DWORD>(
            std::min<LONGLONG>(size.QuadPart - done, static_cast<LONGLONG>(buffer.size())));
        DWORD got = 0;
        DWORD put = 0;
        const bool read = ::ReadFile(from, buffer.data(), want, &got, nullptr) && got != 0;
        overwritten = overwritten || read;
        if (!read || !::WriteFile(to, buffer.data(), got, &put, nullptr) || put != got) {
            reason = LastWindowsError();
            if (!reason) {
                reason = WindowsErrorCode(ERROR_HANDLE_EOF);
            }
            break;
        }
        done += got;
    }
    overwritten = overwritten || (!reason && size.QuadPart < old.QuadPart);
    if (!reason && (!::SetFileInformationByHandle(to, FileEndOfFileInfo, &end, sizeof end) ||
                    !::FlushFileBuffers(to))) {
        reason = LastWindowsError();
    }
    if (!::CloseHandle(to) && !reason) {
        reason = LastWindowsError();
    }
    CloseFile(file);
    if (reason) {
        throw EWriteError(reason);
    }
}

TPendingFile CreatePendingFile(const std::string& targetName) {
    const std::string pattern = PendingNameTemplate(targetName, kNameMax);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = RandomPendingName(pattern);
        // Others may read it meanwhile, as on POSIX, but neither write nor remove it.
        // Readable too: a file of several names is filled in place from it.
        HANDLE h =
            ::CreateFileW(WidePath(name).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                          nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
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

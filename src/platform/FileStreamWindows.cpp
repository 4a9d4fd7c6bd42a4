// TFileStream on Windows: a file HANDLE whose share modes keep the rules of the POSIX branch's
// locks, here enforced: a file open for reading may be read by others but not written, a file
// being created is held exclusively.
#include <windows.h>

#include <limits>

#include "platform/FileStream.h"
#include "platform/StreamErrors.h"
#include "platform/WideText.h"
#include "platform/WindowsErrors.h"

namespace {
HANDLE Win(TFileStream::THandle handle) {
    return reinterpret_cast<HANDLE>(handle);
}

TFileStream::THandle Own(HANDLE handle) {
    return reinterpret_cast<TFileStream::THandle>(handle);
}

bool IsFolder(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    return ::GetFileInformationByHandle(handle, &info) == 0 ||
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Why name could not be opened. Windows refuses a folder as "access denied"; the reason given is
// the one POSIX gives, "is a directory".
std::error_code OpenFailure(const std::wstring& name) {
    const DWORD error = ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::make_error_code(std::errc::is_a_directory);
    }
    return WindowsErrorCode(error);
}
} // namespace

TFileStream::TFileStream(const std::string& fileName, Mode mode) : fileName_(fileName) {
    const std::wstring name = WidePath(fileName);
    if (mode == fmOpenRead) {
        HANDLE h = ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            throw EFOpenError(fileName, OpenFailure(name));
        }
        // A device (NUL, CON) or a pipe holds no file's bytes.
        if (::GetFileType(h) != FILE_TYPE_DISK) {
            ::CloseHandle(h);
            throw EFOpenError(fileName, FileRefusalCode(EFileRefusal::NotRegularFile));
        }
        if (IsFolder(h)) {
            ::CloseHandle(h);
            throw EFOpenError(fileName, std::make_error_code(std::errc::is_a_directory));
        }
        handle_ = Own(h);
    } else {
        HANDLE h = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            throw EFCreateError(fileName, OpenFailure(name));
        }
        handle_ = Own(h);
    }
}

void TFileStream::CloseHandle() {
    if (handle_ != NoHandle) {
        ::CloseHandle(Win(handle_));
        handle_ = NoHandle;
    }
}

int32_t TFileStream::ReadOnce(char* out, int32_t count) {
    DWORD n = 0;
    if (!::ReadFile(Win(handle_), out, static_cast<DWORD>(count), &n, nullptr)) {
        lastError_ = LastWindowsError();
        return -1;
    }
    return static_cast<int32_t>(n);
}

int32_t TFileStream::WriteOnce(const char* in, int32_t count) {
    DWORD n = 0;
    if (!::WriteFile(Win(handle_), in, static_cast<DWORD>(count), &n, nullptr)) {
        lastError_ = LastWindowsError();
        return -1;
    }
    return static_cast<int32_t>(n);
}

int32_t TFileStream::Seek(int32_t offset, uint16_t origin) {
    DWORD method = FILE_BEGIN;
    if (origin == soFromCurrent) {
        method = FILE_CURRENT;
    } else if (origin == soFromEnd) {
        method = FILE_END;
    } else if (origin != soFromBeginning) {
        method = FILE_CURRENT;
        offset = 0;
    }
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    LARGE_INTEGER result{};
    if (!::SetFilePointerEx(Win(handle_), distance, &result, method) ||
        result.QuadPart > std::numeric_limits<int32_t>::max()) {
        return -1;
    }
    return static_cast<int32_t>(result.QuadPart);
}

void TFileStream::SetSize(int32_t newSize) {
    // Sets the end without moving the position, as ftruncate does.
    if (newSize < 0) {
        throw EWriteError();
    }
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = newSize;
    if (!::SetFileInformationByHandle(Win(handle_), FileEndOfFileInfo, &end, sizeof end)) {
        throw EWriteError(LastWindowsError());
    }
}

int64_t TFileStream::FileSize64() const {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(Win(handle_), &size)) {
        return 0;
    }
    return size.QuadPart;
}

#include <windows.h>

#include <climits>

#include "platform/WideText.h"

std::wstring Utf8ToWide(std::string_view utf8) {
    // The Windows call takes its length as an int and fails on a length of 0, so both ends are
    // settled before the cast.
    if (utf8.empty() || utf8.size() > INT_MAX) {
        return {};
    }
    const int length = static_cast<int>(utf8.size());
    const int count =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
    if (count <= 0) {
        return {};
    }
    std::wstring wide(static_cast<size_t>(count), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.data(), count);
    return wide;
}

std::string WideToUtf8(std::wstring_view wide) {
    if (wide.empty() || wide.size() > INT_MAX) {
        return {};
    }
    const int length = static_cast<int>(wide.size());
    const int count =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (count <= 0) {
        return {};
    }
    std::string utf8(static_cast<size_t>(count), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), count, nullptr, nullptr);
    return utf8;
}

namespace {
// 248: the limit of CreateDirectoryW, the lowest of the calls that take a name.
constexpr size_t kShortNameLimit = MAX_PATH - 12;

bool IsExtended(const std::wstring& name) {
    return name.starts_with(LR"(\\?\)") || name.starts_with(LR"(\\.\)");
}

// The absolute form of name, extended when long; name itself when Windows cannot resolve it.
std::wstring Absolute(const std::wstring& name) {
    const DWORD needed = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        return name;
    }
    // The measuring call counts the terminating zero and the filling call does not: C:\a gives
    // needed 5 and written 4. A written of 5 or more would mean that the name no longer fits, and
    // full would hold nothing usable.
    std::wstring full(needed, L'\0');
    const DWORD written = ::GetFullPathNameW(name.c_str(), needed, full.data(), nullptr);
    if (written == 0 || written >= needed) {
        return name;
    }
    full.resize(written);
    if (full.size() < kShortNameLimit) {
        return full;
    }
    // The extended form goes to the file system as it stands: no '/', no relative parts.
    if (full.starts_with(LR"(\\)")) { // \\server\share\...
        // substr(2) drops the two leading backslashes, so \\server\share\a becomes
        // \\?\UNC\server\share\a.
        return LR"(\\?\UNC\)" + full.substr(2);
    }
    return LR"(\\?\)" + full;
}
} // namespace

std::wstring WidePath(const std::string& utf8) {
    std::wstring wide = Utf8ToWide(utf8);
    if (wide.size() < kShortNameLimit || IsExtended(wide)) {
        return wide;
    }
    return Absolute(wide);
}

std::wstring FullWidePath(const std::string& utf8) {
    std::wstring wide = Utf8ToWide(utf8);
    return wide.empty() || IsExtended(wide) ? wide : Absolute(wide);
}

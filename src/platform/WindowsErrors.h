#pragma once
// Windows' error codes as the error codes the streams' errors carry. Used by the Windows branch
// of the platform layer only.

#include <windows.h>

#include <system_error>

// The error as the errno value it stands for where there is one (ERROR_FILE_NOT_FOUND is
// ENOENT), so that the reason reads as on POSIX ("No such file or directory"); otherwise as
// Windows' own code, whose message is Windows' text. 0 gives an empty code.
inline std::error_code WindowsErrorCode(DWORD error) {
    if (error == ERROR_SUCCESS) {
        return {};
    }
    const std::error_code code(static_cast<int>(error), std::system_category());
    const std::error_condition condition = code.default_error_condition();
    if (condition.category() == std::generic_category()) {
        return {condition.value(), std::generic_category()};
    }
    return code;
}

// GetLastError() as above.
inline std::error_code LastWindowsError() {
    return WindowsErrorCode(::GetLastError());
}

// windows.h first: shellapi.h needs its types.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

#include "platform/ProcessStartup.h"
#include "platform/WideText.h"

namespace {
// Kept at file scope because an atexit handler takes no arguments; it must be set before the
// handler is registered.
UINT consoleCodePage = 0;

void RestoreConsoleCodePage() {
    ::SetConsoleOutputCP(consoleCodePage);
}
} // namespace

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    // When the wide command line cannot be split, argv is passed on as it came, without conversion
    // to UTF-8.
    if (wide == nullptr) {
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        arguments.push_back(WideToUtf8(wide[i]));
    }
    ::LocalFree(wide);
    return arguments;
}

void UseByteStandardStreams() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // 0 when the process has no console (output redirected from a service or a pipe).
    consoleCodePage = ::GetConsoleOutputCP();
    // The handler is registered after a successful change, so a console on page 437 gets 437 back
    // at exit, while one already on UTF-8 is left alone.
    if (consoleCodePage != 0 && consoleCodePage != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
        std::atexit(RestoreConsoleCodePage);
    }
}

void IgnoreFileSizeSignal() {}

bool DisplayAvailable() {
    return true;
}

/*
 * Takes arguments and output streams as they are, and does real work for the file-size signal and
 * the display check.
 */
#include <csignal>
#include <cstdlib>

#include "platform/ProcessStartup.h"

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

void UseByteStandardStreams() {}

void IgnoreFileSizeSignal() {
    // Once ignored, the write itself fails with EFBIG.
    std::signal(SIGXFSZ, SIG_IGN);
}

bool DisplayAvailable() {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

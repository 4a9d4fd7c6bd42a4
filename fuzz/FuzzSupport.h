#pragma once
// What the fuzz targets share: a check that stops the run on a broken invariant (the fuzzer
// then keeps the input as a crash), and a private temporary folder for the targets that go
// through files (written and read with the helpers of support/TempFiles.h, which raise when a
// file cannot be written or read). Targets catch EStreamError, the errors a user's file may
// cause; anything else that escapes is a fault and ends the run.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "platform/MemoryStream.h"
#include "support/TempFiles.h"

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace fuzz {

// A folder of this process's own, on the memory file system when there is one (a target writes
// and reads files on every run), removed when the process ends normally.
inline const std::filesystem::path& TempFolder() {
    struct Folder {
        std::filesystem::path path;
        Folder() {
            std::error_code ec;
            std::filesystem::path base = "/dev/shm";
            if (!std::filesystem::is_directory(base, ec) || ::access(base.c_str(), W_OK) != 0) {
                base = std::filesystem::temp_directory_path();
            }
            path = base / ("velvane-fuzz-" + std::to_string(::getpid()));
            std::filesystem::remove_all(path, ec);
            std::filesystem::create_directories(path);
        }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder;
    return folder.path;
}

inline std::string TempFile(const std::string& name) {
    return (TempFolder() / name).string();
}

} // namespace fuzz

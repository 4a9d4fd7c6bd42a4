#pragma once
// What the durable-save suites share: forced file-system fallbacks, the two forms of the
// temporary file, raw streams to save, and the folder's files and modes to compare.

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "pbdf/PodBdfStream.h"
#include "platform/FileSystemFallbacks.h"
#include "platform/FileUtils.h"
#include "support/LittleEndian.h"

namespace durable {

using fixtures::Bytes;
using Files = std::map<std::string, Bytes>;

// Forces file-system fallbacks for its lifetime.
class Forced {
public:
    explicit Forced(TFileSystemFallbacks forced) : saved_(ForcedFileSystemFallbacks()) {
        ForcedFileSystemFallbacks() = forced;
    }
    ~Forced() { ForcedFileSystemFallbacks() = saved_; }
    Forced(const Forced&) = delete;
    Forced& operator=(const Forced&) = delete;

private:
    TFileSystemFallbacks saved_;
};

struct TempForm {
    const char* what;
    TFileSystemFallbacks forced;
};
// On Windows both are named: it has no unnamed file that can be given a name later.
inline const TempForm kTempForms[] = {
    {"unnamed temporary file", {}},
    {"named temporary file", {.NoUnnamedTempFiles = true}},
};

// A raw stream: saved, its bytes come out as they are.
inline void Fill(TPodBdfStream& s, const Bytes& bytes, uint32_t key = 0, int32_t blockLength = 0) {
    s.Reset();
    if (!bytes.empty()) {
        s.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    s.XorKey = key;
    s.BlockLength = blockLength;
}

// The file's permission bits (0640 and the like), 0 when it cannot be read.
inline unsigned ModeOf(const std::string& name) {
    std::error_code ec;
    const auto bits = std::filesystem::status(Utf8Path(name), ec).permissions();
    return ec ? 0 : static_cast<unsigned>(bits) & 07777;
}

inline bool StartsWith(const Bytes& whole, const Bytes& part) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

} // namespace durable

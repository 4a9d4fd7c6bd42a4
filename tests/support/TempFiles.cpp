#include "TempFiles.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

#include <unistd.h>

namespace fixtures {

TempDir::TempDir() {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("velvane-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::string& name, const uint8_t* data, size_t size) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + name);
    }
}

void WriteFile(const std::string& name, const Bytes& bytes) {
    WriteFile(name, bytes.data(), bytes.size());
}

Bytes ReadFile(const std::string& name) {
    // One read of the whole size: byte-wise iteration takes seconds per MiB under the sanitizers.
    std::ifstream in(name, std::ios::binary | std::ios::ate);
    if (!in) {
        throw std::runtime_error("cannot read " + name);
    }
    Bytes bytes(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) {
        throw std::runtime_error("cannot read " + name);
    }
    return bytes;
}

} // namespace fixtures

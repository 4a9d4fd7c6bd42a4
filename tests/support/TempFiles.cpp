#include "TempFiles.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

#include <unistd.h>

#include "platform/FileUtils.h"

namespace fixtures {

namespace {
// Removes the folder with everything in it, also what a test made read-only: a folder without
// its write bit (POSIX), a file with the read-only attribute (which Windows will not delete).
void RemoveAll(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code ignored;
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(folder, ec);
}
} // namespace

TempDir::TempDir() {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("velvane-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    RemoveAll(path_); // left by an earlier run of the same process id
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    RemoveAll(path_);
}

std::string TempDir::File(const std::string& name) const {
    return PathText(path_ / Utf8Path(name));
}

std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

void WriteFile(const std::string& name, const uint8_t* data, size_t size) {
    std::ofstream out(Utf8Path(name), std::ios::binary | std::ios::trunc);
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
    std::ifstream in(Utf8Path(name), std::ios::binary | std::ios::ate);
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

bool RenameOver(const std::string& from, const std::string& to) {
    std::error_code ec;
    std::filesystem::rename(Utf8Path(from), Utf8Path(to), ec);
    return !ec;
}

} // namespace fixtures

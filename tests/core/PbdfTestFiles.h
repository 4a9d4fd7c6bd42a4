#pragma once
// Test-side PBDF encoder and temporary-folder helpers, written apart from the project's writer
// so that a loader test never takes its input from the code under test.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace testfiles {

// The chained scheme spelled out step by step: m from bits 16-17 of c, then XOR/complement by
// bits 0-1 of c.
inline uint32_t ChainStep(uint32_t word, uint32_t c) {
    uint32_t m;
    const uint32_t sel = (c >> 16) & 3u;
    if (sel == 0) {
        m = c - 0x50A4A89Du;
    } else if (sel == 1) {
        m = 0x3AF70BC4u - c;
    } else if (sel == 2) {
        m = (c + 0x07091971u) * 2u;
    } else {
        m = (0x11E67319u - c) * 2u;
    }
    const uint32_t low = c & 3u;
    if (low == 1) {
        return word ^ m;
    }
    if (low == 3) {
        return (word ^ m) ^ 0x0000FFFFu;
    }
    return ~(word ^ m);
}

inline void PutWord(std::vector<uint8_t>& out, uint32_t w) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(w >> (8 * i)));
    }
}

inline uint32_t GetWord(const std::vector<uint8_t>& bytes, size_t wordIndex) {
    uint32_t w = 0;
    for (int i = 3; i >= 0; --i) {
        w = (w << 8) | bytes[wordIndex * 4 + static_cast<size_t>(i)];
    }
    return w;
}

// Encodes plain data words as blocks of blockLength words (checksum last), the first block by
// XOR and later ones chained when key is 0x7A64. blockLength 0: every word XOR key.
inline std::vector<uint8_t> Encode(const std::vector<uint32_t>& plain, uint32_t key,
                                   uint32_t blockLength) {
    std::vector<uint8_t> out;
    if (blockLength == 0) {
        for (uint32_t p : plain) {
            PutWord(out, p ^ key);
        }
        return out;
    }
    const size_t data = blockLength - 1;
    for (size_t k = 0; k * data < plain.size(); ++k) {
        uint32_t sum = 0;
        uint32_t c = 0;
        for (size_t j = 0; j < data; ++j) {
            const uint32_t p = plain.at(k * data + j);
            sum += p;
            if (key == 0x7A64 && k > 0) {
                c = ChainStep(p, c);
                PutWord(out, c);
            } else {
                PutWord(out, p ^ key);
            }
        }
        PutWord(out, sum);
    }
    return out;
}

// Plain words for `blocks` blocks of blockLength whose first word is the encoded file size
// (as real files have it); the rest pseudo-random but fixed by seed.
inline std::vector<uint32_t> PlainWords(size_t blocks, uint32_t blockLength, uint32_t seed = 7,
                                        uint32_t extraBytes = 0) {
    const size_t data = blocks * (blockLength - 1);
    std::vector<uint32_t> words(data);
    std::mt19937 rng(seed);
    for (auto& w : words) {
        w = static_cast<uint32_t>(rng());
    }
    if (!words.empty()) {
        words[0] = static_cast<uint32_t>(blocks * blockLength * 4 + extraBytes);
    }
    return words;
}

inline std::vector<uint8_t> ContentBytes(const std::vector<uint32_t>& words) {
    std::vector<uint8_t> out;
    for (uint32_t w : words) {
        PutWord(out, w);
    }
    return out;
}

// A fresh temporary folder for one test, removed with everything in it afterwards.
class TempDir {
public:
    TempDir() {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("velvane-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace testfiles

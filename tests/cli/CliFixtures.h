#pragma once
// Running velvane-cli as a user does, and the PBDF files the CLI suites work on: made by the
// test-side encoder, holding texture directories built byte by byte.

#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/PbdfTestFiles.h"
#include "core/TextureFixtures.h"

namespace clifix {
using namespace testfiles;
struct Result {
    int code;
    std::string out;
    std::string err;
};

inline std::string Quote(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

// Runs the binary with args; fileSizeLimit (bytes, a multiple of 512) above 0 caps the size of
// any file it writes, so that a write fails part-way as on a full disk.
inline Result Cli(const TempDir& dir, const std::vector<std::string>& args,
                  long fileSizeLimit = 0) {
    std::string command = Quote(VELVANE_CLI_PATH);
    if (fileSizeLimit > 0) {
        command = "ulimit -f " + std::to_string(fileSizeLimit / 512) + "; exec " + command;
    }
    for (const std::string& a : args) {
        command += " " + Quote(a);
    }
    const std::string errFile = dir.File(".stderr");
    command += " 2>" + Quote(errFile);
    Result r{};
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        r.out.append(buffer, n);
    }
    const int status = ::pclose(pipe);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const std::vector<uint8_t> err = ReadFile(errFile);
    r.err.assign(err.begin(), err.end());
    std::filesystem::remove(errFile);
    return r;
}

// Encodes content as a blocked PBDF file whose first word holds the file size.
inline std::vector<uint8_t> Pbdf(std::vector<uint8_t> content, uint32_t key, uint32_t length) {
    const size_t blockBytes = (length - 1) * 4;
    content.resize((content.size() + blockBytes - 1) / blockBytes * blockBytes, 0);
    std::vector<uint32_t> words(content.size() / 4);
    std::memcpy(words.data(), content.data(), content.size());
    words[0] = static_cast<uint32_t>(words.size() / (length - 1) * length * 4);
    return Encode(words, key, length);
}

// Pixel bytes of a fixed pattern that holds no marker.
inline void Pattern(texfix::Content& c, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        c.Fill(1, static_cast<uint8_t>((i * 7) ^ (i >> 8)));
    }
}

// Content with two directories: two textures, then one. Direct colour (.bl4): the first
// directory's textures are 256 x 256, the second's 128 x 128. Paletted (.bl3): all 256 x 256,
// each directory with its palette.
inline std::vector<uint8_t> TextureContent(bool paletted) {
    texfix::Content c;
    c.Word(0).Fill(40);
    c.Directory({{texfix::Rect{"ROAD.TGA", 0, 0, 127, 63}, texfix::Rect{"sky_top"}},
                 texfix::Named("WALL.bmp")});
    Pattern(c, paletted ? 768 + 2 * 65536 : 2 * 2 * 65536);
    c.Directory({texfix::Named("BIKE.tga")});
    Pattern(c, paletted ? 768 + 65536 : 2 * 128 * 128);
    return c.Bytes();
}

struct Fixture {
    TempDir dir;
    std::string file;
    std::vector<uint8_t> bytes;

    Fixture(bool paletted = false, const char* name = "city.bl4") {
        file = dir.File(paletted ? "pal.bl3" : name);
        bytes = Pbdf(TextureContent(paletted), 0x4B21, 128);
        WriteFile(file, bytes);
    }
    std::vector<uint8_t> Decoded() const {
        std::vector<uint32_t> plain;
        for (size_t b = 0; b < bytes.size() / 512; ++b) {
            for (size_t w = 0; w < 127; ++w) {
                plain.push_back(GetWord(bytes, b * 128 + w) ^ 0x4B21u);
            }
        }
        return ContentBytes(plain);
    }
};
} // namespace clifix

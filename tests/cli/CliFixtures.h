#pragma once
// Running velvane-cli as a user does, and the PBDF files the CLI suites work on: made by the
// test-side encoder, holding texture directories built byte by byte.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/ImageFiles.h"
#include "support/PbdfEncoder.h"
#include "support/ShellCommand.h"
#include "support/TempFiles.h"
#include "support/TextureContent.h"

namespace clifix {
using namespace fixtures;
struct Result {
    int code;
    std::string out;
    std::string err;
};

// The command that starts the CLI under test: VELVANE_CLI when set, a shell command the
// arguments are appended to (scripts/test-windows: wine64 and velvane-cli.exe), else the
// velvane-cli built with these suites.
inline std::string CliCommand() {
    const char* command = std::getenv("VELVANE_CLI");
    return command != nullptr && *command != '\0' ? command : ShellQuote(VELVANE_CLI_PATH);
}

// True when the CLI under test is the Windows build (VELVANE_CLI_WINDOWS=1), run under wine:
// faults only POSIX can arrange (a file-size limit) do not reach it. Tests that need them skip
// themselves, saying why.
inline bool CliIsWindowsBuild() {
    const char* windows = std::getenv("VELVANE_CLI_WINDOWS");
    return windows != nullptr && std::string(windows) == "1";
}

// False for a build without libpng (VELVANE_CLI_PNG=0 says the CLI under test is one), which
// refuses PNG.
inline bool CliHasPng() {
    const char* png = std::getenv("VELVANE_CLI_PNG");
    return png == nullptr || std::string(png) != "0";
}

// The image formats the CLI under test reads and writes: tga, bmp, and png where it has PNG.
inline std::vector<std::string> CliImageFormats() {
    std::vector<std::string> formats = {"tga", "bmp"};
    if (CliHasPng()) {
        formats.push_back("png");
    }
    return formats;
}

// The exit status of a run that the time limit of CliWithin ended (that of timeout(1)).
constexpr int kTimedOut = 124;

// Runs the CLI with args; fileSizeLimit (bytes, a multiple of 512) above 0 caps the size of
// any file it writes, so that a write fails part-way as on a full disk. stdoutTo, when given,
// receives the standard output (e.g. /dev/full) instead of the result. timeLimit (seconds)
// above 0 ends a run that takes longer, with the status kTimedOut: the cases where the fault
// is a hang.
inline Result Cli(const TempDir& dir, const std::vector<std::string>& args, long fileSizeLimit = 0,
                  const std::string& stdoutTo = {}, int timeLimit = 0) {
    std::string command = CliCommand();
    if (timeLimit > 0) {
        command = "timeout -k 5 " + std::to_string(timeLimit) + " " + command;
    }
    if (fileSizeLimit > 0) {
        command = "ulimit -f " + std::to_string(fileSizeLimit / 512) + "; exec " + command;
    }
    for (const std::string& a : args) {
        command += ' ';
        command += ShellQuote(a);
    }
    const std::string errFile = dir.File(".stderr");
    command += " 2>" + ShellQuote(errFile);
    if (!stdoutTo.empty()) {
        command += " >" + ShellQuote(stdoutTo);
    }
    ShellResult run = RunShell(command);
    Result r{run.status, std::move(run.output), {}};
    const std::vector<uint8_t> err = ReadFile(errFile);
    r.err.assign(err.begin(), err.end());
    std::filesystem::remove(errFile);
    return r;
}

// Cli with a time limit of seconds.
inline Result CliWithin(int seconds, const TempDir& dir, const std::vector<std::string>& args) {
    return Cli(dir, args, 0, {}, seconds);
}

// Pixel bytes of a fixed pattern that holds no marker.
inline void Pattern(Content& c, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        c.Fill(1, static_cast<uint8_t>((i * 7) ^ (i >> 8)));
    }
}

// Where a texture lies in the content: its pixels, its palette (paletted) and its side.
struct TexturePlace {
    size_t pixData = 0;
    size_t palData = 0;
    int side = 0;
};

// Content with two directories: two textures, then one. Direct colour (.bl4): the first
// directory's textures are 256 x 256, the second's 128 x 128. Paletted (.bl3): all 256 x 256,
// each directory with its palette. places, when given, gets where each texture lies.
inline std::vector<uint8_t> TextureContent(bool paletted,
                                           std::vector<TexturePlace>* places = nullptr) {
    std::vector<TexturePlace> found;
    Content c;
    c.Word(0).Fill(40);
    c.Directory({{Rect{"ROAD.TGA", 0, 0, 127, 63}, Rect{"sky_top"}}, Named("WALL.bmp")});
    const auto start = static_cast<size_t>(c.Size());
    if (paletted) {
        found = {{start + 768, start, 256}, {start + 768 + 65536, start, 256}};
    } else {
        found = {{start, 0, 256}, {start + 2 * 65536, 0, 256}};
    }
    Pattern(c, paletted ? 768 + 2 * 65536 : 2 * 2 * 65536);
    c.Directory({Named("BIKE.tga")});
    const auto second = static_cast<size_t>(c.Size());
    found.push_back(paletted ? TexturePlace{second + 768, second, 256}
                             : TexturePlace{second, 0, 128});
    Pattern(c, paletted ? 768 + 65536 : 2 * 128 * 128);
    if (places != nullptr) {
        *places = found;
    }
    return c.Bytes();
}

// The key and block length of the circuit kinds (.bl3, .bl4): the fixture's file looks like
// its kind, so that no command warns about it.
constexpr uint32_t kFixtureKey = 0x4B21;
constexpr uint32_t kFixtureBlockLength = 0x1000;

// A PBDF file of the texture content in blocks of kFixtureBlockLength words, key kFixtureKey, in
// a folder of its own.
struct Fixture {
    TempDir dir;
    std::string file;
    std::vector<uint8_t> bytes;   // as stored
    std::vector<uint8_t> content; // as it decodes

    std::vector<TexturePlace> textures;
    bool paletted = false;

    Fixture(bool palettedFile = false, const char* name = "city.bl4") : paletted(palettedFile) {
        file = dir.File(paletted ? "pal.bl3" : name);
        PbdfFile pbdf =
            EncodePbdf(TextureContent(paletted, &textures), kFixtureKey, kFixtureBlockLength);
        bytes = std::move(pbdf.bytes);
        content = std::move(pbdf.content);
        WriteFile(file, bytes);
    }
    const std::vector<uint8_t>& Decoded() const { return content; }

    // The stored pixels of texture i, and its palette (paletted files).
    std::vector<uint8_t> Pixels(size_t i) const {
        const TexturePlace& t = textures.at(i);
        const auto count = static_cast<size_t>(t.side * t.side * (paletted ? 1 : 2));
        return {content.begin() + static_cast<long>(t.pixData),
                content.begin() + static_cast<long>(t.pixData + count)};
    }
    std::vector<uint8_t> Palette(size_t i) const {
        const TexturePlace& t = textures.at(i);
        return {content.begin() + static_cast<long>(t.palData),
                content.begin() + static_cast<long>(t.palData + 768)};
    }

    // Texture i as a "tga" or "bmp" file, built from the layouts (support/ImageFiles.h).
    std::vector<uint8_t> ImageFile(size_t i, const std::string& format) const {
        const int side = textures.at(i).side;
        if (paletted) {
            return format == "bmp" ? ColourMappedBmp(Pixels(i), Palette(i), side, side)
                                   : ColourMappedTga(Pixels(i), Palette(i), side, side);
        }
        return format == "bmp" ? TrueColourBmp(Pixels(i), side, side)
                               : TrueColourTga(Pixels(i), side, side);
    }
};
} // namespace clifix

#pragma once
// Test-side PBDF files for the window suites: decoded content written byte by byte (texture
// directories, palettes, pixels), encoded by the test-side encoder (never the project's
// writer), so that the window's loading is checked against files the tests made.

#include <cstdint>
#include <string>
#include <vector>

#include "core/PbdfTestFiles.h"

namespace pbdffix {

struct Rect {
    std::string name;
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t right = 255;
    uint32_t bottom = 255;
};

inline void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t word) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<uint8_t>(word >> (8 * i));
    }
}

inline uint32_t GetWord(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24;
}

// Decoded content: starts with the size word (filled in by Encode) and a few header words.
class Content {
public:
    Content() { Word(0).Word(0x00000003).Word(0x11111111).Word(0x22222222); }

    Content& Word(uint32_t word) {
        bytes.resize(bytes.size() + 4);
        PutWord(bytes, bytes.size() - 4, word);
        return *this;
    }

    Content& Append(const std::vector<uint8_t>& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }

    // One 52-byte rectangle record: the name zero-padded to 32 bytes, then five words.
    Content& Record(const Rect& rect) {
        std::string name = rect.name.substr(0, 32);
        name.resize(32, '\0');
        bytes.insert(bytes.end(), name.begin(), name.end());
        return Word(rect.left).Word(rect.top).Word(rect.right).Word(rect.bottom).Word(0);
    }

    // A directory: texture count, flag, then each texture's rectangle count and records.
    Content& Directory(uint32_t flag, const std::vector<std::vector<Rect>>& textures) {
        Word(static_cast<uint32_t>(textures.size())).Word(flag);
        for (const std::vector<Rect>& rects : textures) {
            Word(static_cast<uint32_t>(rects.size()));
            for (const Rect& rect : rects) {
                Record(rect);
            }
        }
        return *this;
    }

    size_t Offset() const { return bytes.size(); }

    std::vector<uint8_t> bytes;
};

// RGB565 pixels in a pattern of four colour bands, each a plain colour: a preview shows them
// exactly, and no pixel pair spells a marker word.
inline uint16_t BandColour(int x, int y, int side) {
    static constexpr uint16_t colours[4] = {0xF800, 0x07E0, 0x001F, 0xFFE0};
    return colours[(x * 2 / side) + 2 * (y * 2 / side)];
}

inline std::vector<uint8_t> Rgb565Bands(int side, uint16_t tint = 0) {
    std::vector<uint8_t> pixels;
    pixels.reserve(static_cast<size_t>(side) * side * 2);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const uint16_t p = BandColour(x, y, side) ^ tint;
            pixels.push_back(static_cast<uint8_t>(p));
            pixels.push_back(static_cast<uint8_t>(p >> 8));
        }
    }
    return pixels;
}

// Indices: column band x / 64 + 1 (1..4); the palette gives them plain colours.
inline std::vector<uint8_t> Pal8Bands(int side = 256) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            pixels.push_back(static_cast<uint8_t>(x * 4 / side + 1));
        }
    }
    return pixels;
}

inline std::vector<uint8_t> Palette(uint8_t shade = 0) {
    std::vector<uint8_t> palette(768, 0);
    const uint8_t colours[5][3] = {
        {0, 0, 0}, {200, 10, 10}, {10, 200, 10}, {10, 10, 200}, {200, 200, 10}};
    for (int i = 0; i < 5; ++i) {
        for (int c = 0; c < 3; ++c) {
            palette[i * 3 + c] = static_cast<uint8_t>(colours[i][c] ^ shade);
        }
    }
    return palette;
}

struct File {
    std::vector<uint8_t> bytes;   // as stored on disk
    std::vector<uint8_t> content; // as the loader should decode it
};

// Encodes content with key in blocks of blockLength words (0: no blocks), through the
// test-side encoder of the loader's suites. The content is padded with zero words to whole
// blocks, and its first word becomes the file's size.
inline File Encode(std::vector<uint8_t> content, uint32_t key, uint32_t blockLength) {
    content.resize((content.size() + 3) / 4 * 4, 0);
    const size_t dataWords = blockLength > 0 ? blockLength - 1 : 0;
    if (dataWords > 0) {
        const size_t blockBytes = dataWords * 4;
        content.resize((content.size() + blockBytes - 1) / blockBytes * blockBytes, 0);
    }
    const size_t blocks = dataWords > 0 ? content.size() / (dataWords * 4) : 0;
    const size_t fileSize = dataWords > 0 ? blocks * blockLength * 4 : content.size();
    PutWord(content, 0, static_cast<uint32_t>(fileSize));
    std::vector<uint32_t> words(content.size() / 4);
    for (size_t w = 0; w < words.size(); ++w) {
        words[w] = GetWord(content, 4 * w);
    }
    return File{testfiles::Encode(words, key, blockLength), content};
}

} // namespace pbdffix

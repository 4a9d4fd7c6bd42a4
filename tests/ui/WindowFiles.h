#pragma once
// The PBDF files the window suites open: small, each built for what a suite shows, with
// texture pixels and palettes in plain colour bands that a preview shows exactly.

#include <cstdint>
#include <vector>

#include "support/PbdfEncoder.h"
#include "support/TextureContent.h"

namespace winfix {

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

// Decoded content as these files start: the size word (set when encoded) and a few header words.
inline fixtures::Content CircuitContent() {
    fixtures::Content content;
    content.Word(0).Word(0x00000003).Word(0x11111111).Word(0x22222222);
    return content;
}

struct TextureFile {
    fixtures::PbdfFile file;
    std::vector<int32_t> pixData; // of each texture, in directory order
    int32_t palData = 0;          // of the directory's palette (paletted files)

    // Appends a texture's pixels to the content, noting where they start.
    void AddPixels(fixtures::Content& content, const std::vector<uint8_t>& pixels) {
        pixData.push_back(content.Size());
        content.Append(pixels);
    }
};

inline constexpr uint32_t CircuitKey = 0x4B21;
inline constexpr uint32_t CircuitBlock = 0x1000;

// A direct-colour circuit file (.bl4): one directory, the file's first marker hit, so both
// textures are 256 x 256: texture 0 with three rectangles (two of the same name), texture 1
// with none.
inline TextureFile DirectCircuit(uint32_t key = CircuitKey, uint32_t blockLength = CircuitBlock) {
    fixtures::Content content = CircuitContent();
    content.Directory({{{"brick.tga", 0, 0, 127, 127},
                        {"wall.tga", 128, 0, 255, 127},
                        {"wall.tga", 0, 128, 255, 255}},
                       {}});
    TextureFile result;
    result.AddPixels(content, Rgb565Bands(256));
    result.AddPixels(content, Rgb565Bands(256, 0x0841));
    result.file = fixtures::EncodePbdf(content.Bytes(), key, blockLength);
    return result;
}

// A paletted circuit file (.bl3): one directory of two 256 x 256 textures sharing a palette.
inline TextureFile PalettedCircuit() {
    fixtures::Content content = CircuitContent();
    content.Directory({{{"sky_day.bmp", 0, 0, 255, 255}}, {{"road.bmp", 0, 0, 63, 63}}});
    TextureFile result;
    result.palData = content.Size();
    content.Append(Palette());
    result.AddPixels(content, Pal8Bands());
    result.AddPixels(content, Pal8Bands());
    result.file = fixtures::EncodePbdf(content.Bytes(), CircuitKey, CircuitBlock);
    return result;
}

// A direct-colour file whose second texture's pixels lie past the end of the content.
inline TextureFile ShortCircuit() {
    fixtures::Content content = CircuitContent();
    content.Directory({{{"good.tga", 0, 0, 255, 255}}, {{"lost.tga", 0, 0, 255, 255}}});
    TextureFile result;
    result.AddPixels(content, Rgb565Bands(256));
    result.AddPixels(content, std::vector<uint8_t>(1000, 0x55));
    result.file = fixtures::EncodePbdf(content.Bytes(), CircuitKey, 128);
    return result;
}

// One texture (256 x 256 in a .bl4, 128 x 128 in a car file .bv4) with one rectangle per
// entry of rects.
inline TextureFile Outlines(int side, const fixtures::RectList& rects) {
    fixtures::Content content = CircuitContent();
    content.Directory({rects});
    TextureFile result;
    result.AddPixels(content, Rgb565Bands(side));
    result.file = fixtures::EncodePbdf(content.Bytes(), CircuitKey, 128);
    return result;
}

} // namespace winfix

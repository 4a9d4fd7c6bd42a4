#pragma once
// The PBDF files the window suites open: small, each built for what a suite shows.

#include <cstdint>
#include <vector>

#include "PbdfFixtures.h"

namespace winfix {

struct TextureFile {
    pbdffix::File file;
    std::vector<int32_t> pixData; // of each texture, in directory order
    int32_t palData = 0;          // of the directory's palette (paletted files)
};

inline constexpr uint32_t CircuitKey = 0x4B21;
inline constexpr uint32_t CircuitBlock = 0x1000;

// A direct-colour circuit file (.bl4): one directory, the file's first marker hit, so both
// textures are 256 x 256: texture 0 with three rectangles (two of the same name), texture 1
// with none.
inline TextureFile DirectCircuit(uint32_t key = CircuitKey, uint32_t blockLength = CircuitBlock) {
    pbdffix::Content content;
    content.Directory(0, {{{"brick.tga", 0, 0, 127, 127},
                           {"wall.tga", 128, 0, 255, 127},
                           {"wall.tga", 0, 128, 255, 255}},
                          {}});
    TextureFile result;
    result.pixData.push_back(static_cast<int32_t>(content.Offset()));
    content.Append(pbdffix::Rgb565Bands(256));
    result.pixData.push_back(static_cast<int32_t>(content.Offset()));
    content.Append(pbdffix::Rgb565Bands(256, 0x0841));
    result.file = pbdffix::Encode(content.bytes, key, blockLength);
    return result;
}

// A paletted circuit file (.bl3): one directory of two 256 x 256 textures sharing a palette.
inline TextureFile PalettedCircuit() {
    pbdffix::Content content;
    content.Directory(0, {{{"sky_day.bmp", 0, 0, 255, 255}}, {{"road.bmp", 0, 0, 63, 63}}});
    TextureFile result;
    result.palData = static_cast<int32_t>(content.Offset());
    content.Append(pbdffix::Palette());
    result.pixData.push_back(static_cast<int32_t>(content.Offset()));
    content.Append(pbdffix::Pal8Bands());
    result.pixData.push_back(static_cast<int32_t>(content.Offset()));
    content.Append(pbdffix::Pal8Bands());
    result.file = pbdffix::Encode(content.bytes, CircuitKey, CircuitBlock);
    return result;
}

// A direct-colour file whose second texture's pixels lie past the end of the content.
inline TextureFile ShortCircuit() {
    pbdffix::Content content;
    content.Directory(0, {{{"good.tga", 0, 0, 255, 255}}, {{"lost.tga", 0, 0, 255, 255}}});
    TextureFile result;
    result.pixData.push_back(static_cast<int32_t>(content.Offset()));
    content.Append(pbdffix::Rgb565Bands(256));
    result.pixData.push_back(static_cast<int32_t>(content.Offset()));
    content.Append(std::vector<uint8_t>(1000, 0x55));
    result.file = pbdffix::Encode(content.bytes, CircuitKey, 128);
    return result;
}

// One texture (256 x 256 in a .bl4, 128 x 128 in a car file .bv4) with one rectangle per
// entry of rects.
inline TextureFile Outlines(int side, const std::vector<pbdffix::Rect>& rects) {
    pbdffix::Content content;
    content.Directory(0, {rects});
    TextureFile result;
    result.pixData.push_back(static_cast<int32_t>(content.Offset()));
    content.Append(pbdffix::Rgb565Bands(side));
    result.file = pbdffix::Encode(content.bytes, CircuitKey, 128);
    return result;
}

} // namespace winfix

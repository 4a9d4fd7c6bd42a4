#pragma once
// The texture catalogue: texture pages found in decoded PBDF content by a heuristic scan for
// the rectangle-name markers ".tga", ".bmp" and "sky_". Textures point into the content by
// byte offsets; the scan copies only the rectangle records.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TBytePairFinder;

// One named rectangle: the 52-byte record as stored, but with byte 13 of Name forced to zero
// (names show at most 13 characters) and, in one special case, Right and Bottom set to 255.
// Edges are inclusive, in a 256 x 256 space spanning the whole texture.
struct TPodTextureRect {
    std::array<uint8_t, 32> Name{};
    uint32_t Left = 0;
    uint32_t Top = 0;
    uint32_t Right = 0;
    uint32_t Bottom = 0;
    uint32_t Extra = 0;

    // The name's bytes up to the first zero byte (at most 32).
    std::string NameText() const;
};

struct TPodTexture {
    int32_t Width = 0;   // 256 or 128
    int32_t Height = 0;  // always equal to Width
    int32_t PalData = 0; // offset of the 768-byte palette; 0 for a direct-colour texture
    int32_t PixData = 0; // offset of the first pixel byte
    std::vector<TPodTextureRect> Rects;

    bool IsPaletted() const { return PalData >= 1; }
    // Width x Height x 2 (RGB565) or Width x Height (indices), as 64 bits.
    int64_t PixelBytes() const;
};

using TPodTextures = std::vector<TPodTexture>;

// Scans content[0, size) and appends the textures found to textures, in the order found.
// typ and ver are those of the file kind row of the file's extension; they decide the pixel
// form (ver 3, 6 or 8: paletted) and the sizes. Content of 53 bytes or less yields nothing.
// A marker hit whose directory does not lie inside the content is skipped (it still counts as
// a hit for the size rules). Raises EStreamError on a negative rectangle count, or when memory
// for a directory's records runs out; the textures of earlier directories stay in the list,
// none of the failing directory's. The scanner does not check that palette and pixel offsets
// lie inside the content: readers go through the stream, which does.
// candidates, where given, are the marker candidates of this very content found as it was
// decoded (a TBytePairFinder of the candidate byte classes, ScanCandidates.h): the scan takes
// them instead of searching the content for them, and searches on by itself only past what
// they cover. The textures found are the same.
void ScanTextures(const uint8_t* content, int32_t size, uint8_t typ, uint8_t ver,
                  TPodTextures& textures, const TBytePairFinder* candidates = nullptr);

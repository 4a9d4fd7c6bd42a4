#pragma once
// What changed between two versions of a data file, texture by texture: its stock version (the
// game as shipped, or the file's backup; StockFiles.h) and the current one, both loaded and
// scanned (TPodFile). Texture i of one is compared with texture i of the other, and only when
// both have the same shape (size, form and rectangle names): else another texture stands at
// that index, and its pixels are not compared.
//
//   const TFileDiff diff = DiffPodFiles(stock, current);
//   for (const TTextureDiff& d : diff.Differences)
//       if (d.Change == TTextureChange::Changed)
//           show(DifferencePicture(stock, current, d.Index));
//
// Nothing here changes either file; the files are read only, so a caller may compare them on a
// thread of its own while nothing writes them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "textures/PodTextures.h"

struct TPodFile;

enum class TTextureChange {
    Same,          // same shape, same pixels and palette
    Changed,       // same shape; pixels or palette differ
    OtherTexture,  // the shapes differ: another texture at that index
    OnlyInStock,   // the current file has no texture at that index
    OnlyInCurrent, // the stock file has no texture at that index
    Unreadable,    // a texture's bytes do not lie inside its file's content
};

struct TTextureDiff {
    size_t Index = 0;
    TTextureChange Change = TTextureChange::Same;
    // Changed: the pixels that differ. Direct colour: the RGB565 word differs. Paletted: the
    // index differs, or the colour of the palette entry the stock index names does.
    int64_t ChangedPixels = 0;
    // Changed, paletted: the entries of the palette (shared by the directory's textures) that
    // differ.
    int32_t ChangedPaletteEntries = 0;

    bool PaletteChanged() const { return ChangedPaletteEntries > 0; }
};

// Same Width, Height, form (paletted or direct colour) and rectangle names in order.
bool SameTextureShape(const TPodTexture& a, const TPodTexture& b);

// "256x256 paletted, 2 rectangles" and the like, for messages about a shape.
std::string TextureShapeText(const TPodTexture& texture);

// Compares texture index of the two files (either may lack it).
TTextureDiff CompareTexture(const TPodFile& stock, const TPodFile& current, size_t index);

struct TFileDiff {
    size_t StockTextures = 0;
    size_t CurrentTextures = 0;
    std::vector<TTextureDiff> Differences; // every texture whose Change is not Same, by index

    bool Same() const { return Differences.empty(); }
};

// Compares every texture of the two files, matched by index.
TFileDiff DiffPodFiles(const TPodFile& stock, const TPodFile& current);

// The difference picture of a changed texture: its current pixels where they changed, the rest
// faded to a light grey of their brightness, as Width x Height little-endian RGB565 words, the
// top row first (the form of a direct-colour texture, which the PNG writer and the preview
// take).
struct TDiffPicture {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Pixels;
};

// The difference picture of texture index. Raises EStreamError when the two textures are not
// of the same shape or their bytes do not lie inside the contents (CompareTexture tells both).
TDiffPicture DifferencePicture(const TPodFile& stock, const TPodFile& current, size_t index);

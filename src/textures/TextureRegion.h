#pragma once
// Where a named rectangle lies on its texture page. Its edges are inclusive, in a 256 x 256
// space spanning the page whatever its size in pixels; an edge maps to the page's pixels as
// edge x Width / 256 (horizontal) or edge x Height / 256 (vertical), rounded down.

#include <cstdint>

#include "textures/PodTextures.h"

// The rectangle's edges in page pixels, each inclusive and as mapped, not yet clipped: an edge
// beyond 255 maps past the page, and edges may cross.
struct TPixelEdges {
    uint32_t Left = 0;
    uint32_t Top = 0;
    uint32_t Right = 0;
    uint32_t Bottom = 0;
};
TPixelEdges RectanglePixelEdges(const TPodTexture& texture, const TPodTextureRect& rect);

// The page's pixels the rectangle covers: its pixel edges clipped to the page. Empty (zero
// width or height) when the rectangle lies wholly outside the page or its edges cross.
struct TTextureRegion {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;

    bool Empty() const { return Width <= 0 || Height <= 0; }
    bool operator==(const TTextureRegion&) const = default;
};
TTextureRegion RectangleRegion(const TPodTexture& texture, const TPodTextureRect& rect);

#include "textures/TextureRegion.h"

#include <algorithm>

TPixelEdges RectanglePixelEdges(const TPodTexture& texture, const TPodTextureRect& rect) {
    // 32-bit products, as the edges and sizes are 32-bit: a page is at most 256 pixels wide, so
    // edge x Width stays below 2^32 for every edge below 2^24, and wraps beyond as it always
    // did.
    const auto width = static_cast<uint32_t>(texture.Width);
    const auto height = static_cast<uint32_t>(texture.Height);
    return {(width * rect.Left) >> 8, (height * rect.Top) >> 8, (width * rect.Right) >> 8,
            (height * rect.Bottom) >> 8};
}

TTextureRegion RectangleRegion(const TPodTexture& texture, const TPodTextureRect& rect) {
    const TPixelEdges edges = RectanglePixelEdges(texture, rect);
    if (texture.Width <= 0 || texture.Height <= 0) {
        return {};
    }
    const auto lastColumn = static_cast<uint32_t>(texture.Width - 1);
    const auto lastRow = static_cast<uint32_t>(texture.Height - 1);
    if (edges.Left > lastColumn || edges.Top > lastRow || edges.Left > edges.Right ||
        edges.Top > edges.Bottom) {
        return {};
    }
    const uint32_t right = std::min(edges.Right, lastColumn);
    const uint32_t bottom = std::min(edges.Bottom, lastRow);
    return {static_cast<int32_t>(edges.Left), static_cast<int32_t>(edges.Top),
            static_cast<int32_t>(right - edges.Left + 1),
            static_cast<int32_t>(bottom - edges.Top + 1)};
}

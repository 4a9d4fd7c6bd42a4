#pragma once
// TPixelEdges: a rectangle's edges on a page, in the page's pixels. Each edge is inclusive and
// may lie past the page or cross its opposite edge; whoever draws or cuts with them clips.

#include <cstdint>

struct TPixelEdges {
    uint32_t Left = 0;
    uint32_t Top = 0;
    uint32_t Right = 0;
    uint32_t Bottom = 0;
};

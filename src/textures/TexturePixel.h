#pragma once
// One pixel of a texture page, read straight from the content: what the window's status bar
// shows for the pixel under the mouse. It costs a few bytes' read, whatever the page.

#include <cstdint>
#include <optional>

#include "textures/PodTextures.h"

struct TTexturePixel {
    // The colour as the preview shows it: RGB565 widened by shifts alone, or the palette's
    // entry.
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
    // The palette index, on a paletted page.
    std::optional<uint8_t> Index;
};

// Pixel (x, y) of texture in content[0, size); none when it lies off the page or its bytes
// (or its palette entry) lie outside the content.
std::optional<TTexturePixel> ReadTexturePixel(const uint8_t* content, int64_t size,
                                              const TPodTexture& texture, int32_t x, int32_t y);

// The coordinate of page pixel p on the 0-255 scale of the rectangles, for a page of side
// pixels (pixel p covers [p x 256 / side, (p + 1) x 256 / side)).
int32_t RectangleScaleOf(int32_t p, int32_t side);

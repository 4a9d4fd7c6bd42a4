/*
 * Finds one pixel's bytes from its row and column and returns its colour, through the palette or
 * by widening RGB565. Each read is checked against the content's size first, so a damaged offset
 * gives no pixel.
 */
#include "textures/TexturePixel.h"

#include "imaging/Rgb565Pixels.h"

namespace {
// Whether [offset, offset + length) lies inside content of size bytes.
bool Inside(int64_t offset, int64_t length, int64_t size) {
    // Subtracts instead of adding offset and length, so a huge offset cannot overflow.
    return offset >= 0 && length >= 0 && offset <= size && length <= size - offset;
}
} // namespace

std::optional<TTexturePixel> ReadTexturePixel(const uint8_t* content, int64_t size,
                                              const TPodTexture& texture, int32_t x, int32_t y) {
    if (content == nullptr || x < 0 || y < 0 || x >= texture.Width || y >= texture.Height) {
        return std::nullopt;
    }
    const int64_t position = int64_t{y} * texture.Width + x;
    TTexturePixel pixel;
    if (texture.IsPaletted()) {
        const int64_t at = int64_t{texture.PixData} + position;
        if (!Inside(at, 1, size)) {
            return std::nullopt;
        }
        const uint8_t index = content[at];
        // Three bytes an entry: index 5 with PalData 1000 reads bytes 1015 to 1017.
        const int64_t entry = int64_t{texture.PalData} + int64_t{index} * 3;
        if (!Inside(entry, 3, size)) {
            return std::nullopt;
        }
        pixel.Red = content[entry];
        pixel.Green = content[entry + 1];
        pixel.Blue = content[entry + 2];
        pixel.Index = index;
        return pixel;
    }
    const int64_t at = int64_t{texture.PixData} + position * 2;
    if (!Inside(at, 2, size)) {
        return std::nullopt;
    }
    uint8_t bgr[3];
    // The row expander gives blue first, hence the reversed copy below.
    imaging::ExpandRgb565Row(content + at, bgr, 1);
    pixel.Red = bgr[2];
    pixel.Green = bgr[1];
    pixel.Blue = bgr[0];
    return pixel;
}

// Pixel 100 of a 128-pixel side gives 200. A side of zero or less gives 0 instead of dividing.
int32_t RectangleScaleOf(int32_t p, int32_t side) {
    return side > 0 ? static_cast<int32_t>(int64_t{p} * 256 / side) : 0;
}

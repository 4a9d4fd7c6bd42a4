/*
 * Cuts a rectangle's name at its first zero byte and sizes a page's pixels, widening before it
 * multiplies.
 */
#include "textures/PodTextures.h"

#include <algorithm>

std::string TPodTextureRect::NameText() const {
    const auto end = std::find(Name.begin(), Name.end(), uint8_t{0});
    return std::string(Name.begin(), end);
}

int64_t TPodTexture::PixelBytes() const {
    const int64_t pixels = static_cast<int64_t>(Width) * Height;
    return IsPaletted() ? pixels : pixels * 2;
}

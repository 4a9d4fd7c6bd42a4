#include "imaging/IndexedPixels.h"

namespace imaging {

void ExpandIndices(const uint8_t* indices, const TPalette& palette, uint8_t* bgr, int32_t count) {
    // The palette once in pixel order, so that each pixel is one three-byte copy.
    uint8_t entries[PaletteEntries][3];
    RgbToBgrEntries(palette.data(), PaletteEntries, &entries[0][0], 3);
    for (int32_t i = 0; i < count; ++i, bgr += 3) {
        const uint8_t* entry = entries[indices[i]];
        bgr[0] = entry[0];
        bgr[1] = entry[1];
        bgr[2] = entry[2];
    }
}

} // namespace imaging

#pragma once
// Indexed pixels shown in their colours: each index byte as its palette entry's blue, green and
// red bytes, the form the true-colour readers give and a remap takes. Used where an indexed
// image must come onto a page in colour (a palette other than the page's, or a direct-colour
// page).

#include <cstdint>

#include "imaging/Palette.h"

namespace imaging {

// count indices -> count pixels of blue, green, red (3 bytes each) from the palette's red,
// green, blue entries.
void ExpandIndices(const uint8_t* indices, const TPalette& palette, uint8_t* bgr, int32_t count);

} // namespace imaging

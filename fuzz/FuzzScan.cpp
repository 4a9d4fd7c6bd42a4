// The texture directory scan over arbitrary decoded content, once for every Typ/Ver pair of the
// file kind table. The scan may refuse a directory (EStreamError) but never reads outside the
// content (the input is passed as libFuzzer holds it, exactly sized); every texture it records
// has the shape the other commands rely on.

#include <algorithm>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "imaging/Palette.h"
#include "pbdf/PodFileInfo.h"
#include "platform/StreamErrors.h"
#include "textures/PodTextures.h"

namespace {

std::vector<std::pair<uint8_t, uint8_t>> KindPairs() {
    std::vector<std::pair<uint8_t, uint8_t>> pairs;
    for (const TPodFileInfo& row : PodFileInfos) {
        const std::pair<uint8_t, uint8_t> pair{row.Typ, row.Ver};
        if (std::find(pairs.begin(), pairs.end(), pair) == pairs.end()) {
            pairs.push_back(pair);
        }
    }
    return pairs;
}

void CheckTexture(const TPodTexture& texture, bool paletted, size_t size) {
    FUZZ_CHECK(texture.Width == texture.Height);
    FUZZ_CHECK(texture.Width == 128 || texture.Width == 256);
    FUZZ_CHECK(texture.IsPaletted() == paletted);
    if (paletted) {
        FUZZ_CHECK(texture.Width == 256);
        // The palette follows the directory, the pixels follow the palette.
        FUZZ_CHECK(static_cast<size_t>(texture.PalData) <= size);
        FUZZ_CHECK(int64_t{texture.PixData} >= int64_t{texture.PalData} + imaging::PaletteBytes);
    } else {
        FUZZ_CHECK(texture.PalData == 0 && texture.PixData > 0);
    }
    for (const TPodTextureRect& rect : texture.Rects) {
        FUZZ_CHECK(rect.Name[13] == 0);
        FUZZ_CHECK(rect.NameText().size() <= 13);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto pairs = KindPairs();
    if (size > static_cast<size_t>(INT32_MAX)) {
        return 0;
    }
    for (const auto& [typ, ver] : pairs) {
        TPodTextures textures;
        try {
            ScanTextures(data, static_cast<int32_t>(size), typ, ver, textures);
        } catch (const EStreamError&) {
            // A negative rectangle count: the textures of earlier directories stay.
        }
        const bool paletted = ver == 3 || ver == 6 || ver == 8;
        for (const TPodTexture& texture : textures) {
            CheckTexture(texture, paletted, size);
        }
    }
    return 0;
}

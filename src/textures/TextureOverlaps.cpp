/*
 * Finds textures that share bytes, by treating pixels and palettes as half-open spans of the
 * content. OverlappingTextures compares pixels alone, in one sweep over the sorted spans, and
 * serves to report. TextureWrittenThrough also weighs palettes and compares one texture with the
 * others, and RefuseImportThroughAnother turns its answer into an error, so it has to run before
 * the import writes.
 */
#include "textures/TextureOverlaps.h"

#include <algorithm>
#include <numeric>

#include "imaging/Palette.h"
#include "platform/StreamErrors.h"

namespace {
struct TSpan {
    int64_t Begin = 0;
    int64_t End = 0; // one past the last byte

    // Spans that only touch do not meet: [0, 10) and [10, 20) share no byte. The last two tests
    // are needed because an empty span such as [5, 5) would otherwise meet [0, 10).
    bool Meets(const TSpan& other) const {
        return Begin < other.End && other.Begin < End && Begin < End && other.Begin < other.End;
    }
};

// A span that does not lie inside the content is empty: it meets nothing.
TSpan Inside(TSpan span, int64_t contentSize) {
    // A span that sticks out is dropped whole, not clipped, since no import could write it.
    return span.Begin >= 0 && span.End <= contentSize ? span : TSpan{};
}

TSpan PixelSpan(const TPodTexture& texture, int64_t contentSize) {
    const int64_t bytes = texture.Width > 0 && texture.Height > 0 ? texture.PixelBytes() : 0;
    return Inside({texture.PixData, int64_t{texture.PixData} + bytes}, contentSize);
}

TSpan PaletteSpan(const TPodTexture& texture, int64_t contentSize) {
    if (!texture.IsPaletted()) {
        return {};
    }
    return Inside({texture.PalData, int64_t{texture.PalData} + imaging::PaletteBytes}, contentSize);
}
} // namespace

std::vector<int64_t> OverlappingTextures(const TPodTextures& textures, int64_t contentSize) {
    std::vector<int64_t> partner(textures.size(), -1);
    std::vector<size_t> order(textures.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Empty spans sort by Begin like the rest and are skipped in the sweep. Equal starts fall back
    // to the index, which keeps the result the same from run to run.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const TSpan sa = PixelSpan(textures[a], contentSize);
        const TSpan sb = PixelSpan(textures[b], contentSize);
        return sa.Begin != sb.Begin ? sa.Begin < sb.Begin : a < b;
    });
    // In order of their first byte, a texture overlaps an earlier one exactly when it starts
    // before the furthest end so far; that one (reaching furthest) is its partner, and it is
    // the partner's partner unless the partner has one already.
    int64_t furthest = -1;
    int64_t reach = 0;
    for (const size_t i : order) {
        const TSpan span = PixelSpan(textures[i], contentSize);
        if (span.Begin >= span.End) {
            continue;
        }
        // With A [0, 100), B [10, 20) and C [50, 60), B gets A and A gets B; C also gets A,
        // because B's end at 20 did not replace A's reach of 100.
        if (furthest >= 0 && span.Begin < reach) {
            partner[i] = furthest;
            if (partner[static_cast<size_t>(furthest)] < 0) {
                partner[static_cast<size_t>(furthest)] = static_cast<int64_t>(i);
            }
        }
        if (furthest < 0 || span.End > reach) {
            furthest = static_cast<int64_t>(i);
            reach = span.End;
        }
    }
    return partner;
}

std::optional<size_t> TextureWrittenThrough(const TPodTextures& textures, size_t index,
                                            int64_t contentSize) {
    // An index outside the list raises std::out_of_range.
    const TPodTexture& written = textures.at(index);
    const TSpan pixels = PixelSpan(written, contentSize);
    const TSpan palette = PaletteSpan(written, contentSize);
    for (size_t j = 0; j < textures.size(); ++j) {
        if (j == index) {
            continue;
        }
        const TPodTexture& other = textures[j];
        const TSpan otherPixels = PixelSpan(other, contentSize);
        const TSpan otherPalette = PaletteSpan(other, contentSize);
        // Textures with the same PalData are meant to share it, so only that pairing is excused.
        // Palettes at 1000 and 1003 overlap without being the same one and still count, as do
        // pixels lying over any palette.
        const bool sharedPalette = written.IsPaletted() && other.PalData == written.PalData;
        if (pixels.Meets(otherPixels) || pixels.Meets(otherPalette) || palette.Meets(otherPixels) ||
            (!sharedPalette && palette.Meets(otherPalette))) {
            return j;
        }
    }
    return std::nullopt;
}

void RefuseImportThroughAnother(const TPodTextures& textures, size_t index, int64_t contentSize) {
    // Names only the lowest-numbered texture hit, even when there are several.
    if (const std::optional<size_t> other = TextureWrittenThrough(textures, index, contentSize)) {
        const std::string name = "texture " + std::to_string(index);
        const std::string otherName = "texture " + std::to_string(*other);
        throw EStreamError("Cannot import into " + name + ": it shares bytes with " + otherName +
                           ", which the import would change too");
    }
}

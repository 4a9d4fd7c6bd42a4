/*
 * Compares textures of two loaded files by index and paints a picture of where they differ. Views
 * is the common gate: it pairs two textures only when their shapes match and their bytes can be
 * reached, and otherwise gives the reason. The count and the picture then run the same per-pixel
 * rule, so they agree on what changed. The views borrow the files' memory, so both files must stay
 * loaded and unchanged during a call.
 */
#include "workspace/TextureDiff.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "imaging/Palette.h"
#include "platform/StreamErrors.h"
#include "textures/PodFile.h"

namespace {
// A texture's bytes where they lie in its file's content.
struct TTextureView {
    const uint8_t* Pixels = nullptr;
    const uint8_t* Palette = nullptr; // paletted only
    size_t PixelCount = 0;
};

// The texture's bytes, or none when they do not lie inside the content (the scan does not
// check where a texture's palette and pixels lie).
std::optional<TTextureView> ViewOf(const TPodFile& file, const TPodTexture& texture) {
    // Rules out negative sizes before the casts below, where they would turn into huge counts.
    if (texture.Width <= 0 || texture.Height <= 0) {
        return std::nullopt;
    }
    const uint8_t* content = file.Stream.Memory();
    const int64_t size = file.Stream.Size();
    const int64_t pixelBytes = texture.PixelBytes();
    // The sum is taken in 64 bits, so a large offset cannot wrap round. With 1000 bytes of content
    // and 256 of pixels, offset 744 still fits and 745 does not.
    if (texture.PixData < 0 || texture.PixData + pixelBytes > size) {
        return std::nullopt;
    }
    TTextureView view;
    view.Pixels = content + texture.PixData;
    view.PixelCount = static_cast<size_t>(texture.Width) * static_cast<size_t>(texture.Height);
    if (texture.IsPaletted()) {
        if (int64_t{texture.PalData} + imaging::PaletteBytes > size) {
            return std::nullopt;
        }
        view.Palette = content + texture.PalData;
    }
    return view;
}

uint16_t Word565(const uint8_t* p) {
    // Reads the low byte first, whatever the machine's byte order, and needs no alignment: bytes
    // 0x34 0x12 give 0x1234.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The palette entries whose colours differ, as a table by entry; returns how many.
int32_t ChangedEntries(const uint8_t* stock, const uint8_t* current,
                       std::array<uint8_t, imaging::PaletteEntries>& changed) {
    int32_t count = 0;
    for (int32_t e = 0; e < imaging::PaletteEntries; ++e) {
        // Entries are three bytes each, so entry 2 is bytes 6 to 8. Storing 1 or 0 lets the flag
        // be added to the count directly.
        changed[e] = std::memcmp(stock + 3 * e, current + 3 * e, 3) != 0 ? 1 : 0;
        count += changed[e];
    }
    return count;
}

// Whether pixel i of the current texture differs from the stock one, for every pixel in turn:
// the rule the count and the picture share.
template <typename Visit>
void ForEachPixel(const TTextureView& stock, const TTextureView& current, bool paletted,
                  const std::array<uint8_t, imaging::PaletteEntries>& changedEntry, Visit visit) {
    if (paletted) {
        for (size_t i = 0; i < current.PixelCount; ++i) {
            const uint8_t s = stock.Pixels[i];
            // When the indexes are equal, s is the entry both pixels use, so one table lookup
            // settles the colour. Differing indexes count as a change even if the two entries hold
            // the same colour.
            visit(i, (s != current.Pixels[i]) | (changedEntry[s] != 0));
        }
    } else {
        for (size_t i = 0; i < current.PixelCount; ++i) {
            visit(i, Word565(stock.Pixels + 2 * i) != Word565(current.Pixels + 2 * i));
        }
    }
}

struct TPair {
    TTextureView Stock;
    TTextureView Current;
};

// The two textures' views when both have index, the same shape and bytes inside their
// contents; else the change that says why not.
std::optional<TPair> Views(const TPodFile& stock, const TPodFile& current, size_t index,
                           TTextureChange& whyNot) {
    // The current file is tested first, so an index past both ends would also give OnlyInStock.
    // DiffPodFiles stays below the larger count and never asks that.
    if (index >= current.Textures.size()) {
        whyNot = TTextureChange::OnlyInStock;
        return std::nullopt;
    }
    if (index >= stock.Textures.size()) {
        whyNot = TTextureChange::OnlyInCurrent;
        return std::nullopt;
    }
    const TPodTexture& s = stock.Textures[index];
    const TPodTexture& c = current.Textures[index];
    // Shape is checked before bytes: the pixel loops use one count and one format for both sides,
    // which holds only for equal shapes.
    if (!SameTextureShape(s, c)) {
        whyNot = TTextureChange::OtherTexture;
        return std::nullopt;
    }
    const std::optional<TTextureView> sv = ViewOf(stock, s);
    const std::optional<TTextureView> cv = ViewOf(current, c);
    if (!sv || !cv) {
        whyNot = TTextureChange::Unreadable;
        return std::nullopt;
    }
    return TPair{*sv, *cv};
}

// A grey of the colour's brightness, lightened and with a quarter of the contrast.
uint16_t Faded(uint8_t red, uint8_t green, uint8_t blue) {
    // The weights add up to 256, so the shift by 8 brings the sum back to 0 to 255: white gives
    // 255 and black 0.
    const unsigned luma = (77u * red + 150u * green + 29u * blue) >> 8;
    // The result runs from 176 for black to 239 for white, so it fits a byte and unchanged areas
    // stay pale beside the changed colours.
    const unsigned v = 176 + (luma >> 2);
    // Packs one grey into 5, 6 and 5 bits: 176 becomes 22, 44, 22, which is 0xB596.
    return static_cast<uint16_t>(((v >> 3) << 11) | ((v >> 2) << 5) | (v >> 3));
}

uint16_t Rgb565(const uint8_t* rgb) {
    // Drops the low bits of each colour, so palette colours closer than one step can come out as
    // the same word.
    return static_cast<uint16_t>(((rgb[0] >> 3) << 11) | ((rgb[1] >> 2) << 5) | (rgb[2] >> 3));
}
} // namespace

bool SameTextureShape(const TPodTexture& a, const TPodTexture& b) {
    if (a.Width != b.Width || a.Height != b.Height || a.IsPaletted() != b.IsPaletted() ||
        a.Rects.size() != b.Rects.size()) {
        return false;
    }
    for (size_t r = 0; r < a.Rects.size(); ++r) {
        // Rectangles are matched by name and order only; one that moved or changed size does not
        // make it another texture.
        if (a.Rects[r].NameText() != b.Rects[r].NameText()) {
            return false;
        }
    }
    return true;
}

std::string TextureShapeText(const TPodTexture& texture) {
    const size_t rects = texture.Rects.size();
    return std::to_string(texture.Width) + "x" + std::to_string(texture.Height) +
           (texture.IsPaletted() ? " paletted, " : " RGB565, ") + std::to_string(rects) +
           (rects == 1 ? " rectangle" : " rectangles");
}

TTextureDiff CompareTexture(const TPodFile& stock, const TPodFile& current, size_t index) {
    TTextureDiff diff;
    diff.Index = index;
    // On failure Views writes the reason straight into diff.Change, so the result is complete and
    // the counts are left alone.
    const std::optional<TPair> views = Views(stock, current, index, diff.Change);
    if (!views) {
        return diff;
    }
    const bool paletted = current.Textures[index].IsPaletted();
    const size_t pixelBytes = views->Current.PixelCount * (paletted ? 1 : 2);
    // A single block comparison settles the common case of equal textures before any pixel is
    // visited.
    const bool samePixels =
        std::memcmp(views->Stock.Pixels, views->Current.Pixels, pixelBytes) == 0;
    std::array<uint8_t, imaging::PaletteEntries> changedEntry{};
    if (paletted) {
        diff.ChangedPaletteEntries =
            ChangedEntries(views->Stock.Palette, views->Current.Palette, changedEntry);
    }
    // Equal pixels are not enough for a paletted texture, since a changed palette entry recolours
    // them without touching their bytes.
    if (samePixels && diff.ChangedPaletteEntries == 0) {
        return diff; // Same
    }
    // Set before counting and whatever the count is: a changed palette entry that no pixel uses
    // gives Changed with no changed pixels.
    diff.Change = TTextureChange::Changed;
    int64_t changed = 0;
    ForEachPixel(views->Stock, views->Current, paletted, changedEntry,
                 [&changed](size_t, bool differs) { changed += differs; });
    diff.ChangedPixels = changed;
    return diff;
}

TFileDiff DiffPodFiles(const TPodFile& stock, const TPodFile& current) {
    TFileDiff diff;
    diff.StockTextures = stock.Textures.size();
    diff.CurrentTextures = current.Textures.size();
    // Goes up to the larger count, so textures at the end of the longer file are reported too: 3
    // against 5 gives indexes 3 and 4 as OnlyInCurrent.
    const size_t count = std::max(diff.StockTextures, diff.CurrentTextures);
    for (size_t i = 0; i < count; ++i) {
        TTextureDiff texture = CompareTexture(stock, current, i);
        if (texture.Change != TTextureChange::Same) {
            diff.Differences.push_back(texture);
        }
    }
    return diff;
}

TDiffPicture DifferencePicture(const TPodFile& stock, const TPodFile& current, size_t index) {
    TTextureChange whyNot = TTextureChange::Same;
    const std::optional<TPair> views = Views(stock, current, index, whyNot);
    // Unlike CompareTexture, which reports the reason as a result, this raises, because without a
    // pair there is nothing to draw. Two equal textures do pass, and give a picture that is faded
    // all over.
    if (!views) {
        throw EStreamError("texture " + std::to_string(index) +
                           (whyNot == TTextureChange::Unreadable
                                ? ": its bytes do not lie inside the file"
                                : ": another texture at that index, no difference to show"));
    }
    const TPodTexture& texture = current.Textures[index];
    const bool paletted = texture.IsPaletted();
    std::array<uint8_t, imaging::PaletteEntries> changedEntry{};
    if (paletted) {
        // Only the table is wanted here; the returned count is dropped.
        ChangedEntries(views->Stock.Palette, views->Current.Palette, changedEntry);
    }
    TDiffPicture picture;
    picture.Width = texture.Width;
    picture.Height = texture.Height;
    // Two bytes for each pixel even when the source is paletted, since the picture is RGB565 for
    // both forms.
    picture.Pixels.resize(views->Current.PixelCount * 2);
    uint8_t* out = picture.Pixels.data();
    const TTextureView& now = views->Current;
    ForEachPixel(views->Stock, now, paletted, changedEntry, [&](size_t i, bool differs) {
        uint16_t word = 0;
        if (paletted) {
            // Colours come from the current file's palette, so a changed pixel shows how it looks
            // now, not how it looked in stock.
            const uint8_t* rgb = now.Palette + 3 * now.Pixels[i];
            word = differs ? Rgb565(rgb) : Faded(rgb[0], rgb[1], rgb[2]);
        } else {
            word = Word565(now.Pixels + 2 * i);
            if (!differs) {
                // Moves each field to the top of its byte, leaving the low bits zero: 0xFFFF gives
                // 248, 252, 248, which Faded turns into grey 238.
                word = Faded(static_cast<uint8_t>((word & 0xF800) >> 8),
                             static_cast<uint8_t>((word & 0x07E0) >> 3),
                             static_cast<uint8_t>((word & 0x001F) << 3));
            }
        }
        // Written low byte first, the order Word565 reads.
        out[2 * i] = static_cast<uint8_t>(word & 0xFF);
        out[2 * i + 1] = static_cast<uint8_t>(word >> 8);
    });
    return picture;
}

// Preview bitmaps: a texture's raw bytes turned into a top-down device-independent bitmap
// (TDibSection) that the window shows. A bitmap that cannot be made, or whose pixels run
// short, comes back null without an error; only a short palette raises the read error.

#include <algorithm>
#include <array>
#include <memory>
#include <new>

#include "imaging/ConverterSupport.h"
#include "imaging/Palette.h"
#include "imaging/PodUtils.h"
#include "imaging/Rgb565Pixels.h"
#include "platform/StreamErrors.h"

using namespace imaging;

namespace {

// The header values shared by both bitmaps; the pixel memory's size comes from the layout.
TDibSection DescribeBitmap(const TPixelLayout& layout, uint16_t bitCount) {
    TDibSection bitmap;
    bitmap.Header.biWidth = layout.Width;
    bitmap.Header.biHeight = -layout.Height; // top-down: the first row in memory is the top row
    bitmap.Header.biBitCount = bitCount;
    bitmap.Header.biSizeImage = static_cast<uint32_t>(layout.PaddedPixels);
    return bitmap;
}

// Stands in for the platform's bitmap creation: takes the header (and colour table) and
// gives it zero-filled pixel memory of height rows of the stride; null when no memory can be
// had. Rows start at multiples of 4 bytes because the stride is one.
TBitmapHandle CreateDibSection(TDibSection&& description) {
    try {
        auto bitmap = std::make_unique<TDibSection>(std::move(description));
        bitmap->Bits.assign(bitmap->Header.biSizeImage, 0);
        return bitmap;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Fills the bitmap's rows from the texture's: convert gets each texture row and the bitmap row
// it becomes. Null, the bitmap gone with it, when the pixels run short or memory does.
template <typename TConvertRow>
TBitmapHandle FillRows(TBitmapHandle bitmap, TStream& pixels, const TPixelLayout& layout, TConvertRow convert) {
    try {
        std::unique_ptr<uint8_t[]> scratch;
        const uint8_t* texture = ReadBytes(pixels, layout.TextureBytes, scratch);
        uint8_t* out = bitmap->Bits.data();
        for (int32_t y = 0; y < layout.Height; ++y, out += layout.PaddedRow) {
            convert(texture + int64_t{y} * layout.TextureRow, out);
        }
    } catch (const EReadError&) {
        return nullptr;
    } catch (const EOutOfMemory&) {
        return nullptr;
    }
    return bitmap;
}

} // namespace

TBitmapHandle Rgb565ToDib(TStream& pixels, int32_t width, int32_t height) {
    // A size the bitmap cannot have (not positive, or too large) makes no bitmap.
    const auto layout = MeasurePixels(width, height, 2, 3, 0);
    if (!layout) {
        return nullptr;
    }
    auto bitmap = CreateDibSection(DescribeBitmap(*layout, 24));
    if (!bitmap) {
        return nullptr;
    }
    return FillRows(std::move(bitmap), pixels, *layout, [width](const uint8_t* row, uint8_t* out) {
        ExpandRgb565Row(row, out, width);
    });
}

TBitmapHandle Pal8ToDib(TStream& pixels, TStream& palette, int32_t width, int32_t height) {
    // The palette is read before any bitmap exists; a short one raises the read error.
    TPalette entries;
    palette.ReadBuffer(entries.data(), PaletteBytes);

    const auto layout = MeasurePixels(width, height, 1, 1, 0);
    if (!layout) {
        return nullptr;
    }
    auto description = DescribeBitmap(*layout, 8);
    description.Header.biClrUsed = PaletteEntries;
    description.Header.biClrImportant = PaletteEntries;
    description.ColorTable.assign(size_t{4} * PaletteEntries, 0);
    RgbToBgrEntries(entries.data(), PaletteEntries, description.ColorTable.data(), 4);
    auto bitmap = CreateDibSection(std::move(description));
    if (!bitmap) {
        return nullptr;
    }
    return FillRows(std::move(bitmap), pixels, *layout,
                    [width](const uint8_t* row, uint8_t* out) { std::copy_n(row, width, out); });
}

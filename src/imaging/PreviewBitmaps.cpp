// Preview bitmaps: a texture's raw bytes turned into a top-down device-independent bitmap
// (TDibSection) that the window shows, and the outline mask drawn over it. A bitmap that cannot
// be made, or whose pixels run short, comes back null without an error; only a short palette
// raises the read error.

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

// The header and colour table of an 8-bit bitmap whose 256 entries are entries (red, green,
// blue each).
TDibSection DescribePal8Bitmap(const TPixelLayout& layout, const uint8_t* entries) {
    TDibSection bitmap = DescribeBitmap(layout, 8);
    bitmap.Header.biClrUsed = PaletteEntries;
    bitmap.Header.biClrImportant = PaletteEntries;
    bitmap.ColorTable.assign(size_t{4} * PaletteEntries, 0);
    RgbToBgrEntries(entries, PaletteEntries, bitmap.ColorTable.data(), 4);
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
TBitmapHandle FillRows(TBitmapHandle bitmap, TStream& pixels, const TPixelLayout& layout,
                       TConvertRow convert) {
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
    auto bitmap = CreateDibSection(DescribePal8Bitmap(*layout, entries.data()));
    if (!bitmap) {
        return nullptr;
    }
    return FillRows(std::move(bitmap), pixels, *layout,
                    [width](const uint8_t* row, uint8_t* out) { std::copy_n(row, width, out); });
}

TBitmapHandle OutlineToDib(int32_t width, int32_t height, const TPixelEdges& edges) {
    const auto layout = MeasurePixels(width, height, 1, 1, 0);
    if (!layout) {
        return nullptr;
    }
    TPalette entries{};
    entries[3] = 255; // entry 1: pure red
    auto bitmap = CreateDibSection(DescribePal8Bitmap(*layout, entries.data()));
    if (!bitmap) {
        return nullptr;
    }
    // Entry 0 everywhere (the zero-filled rows), entry 1 on the four edge lines; a point that
    // lies off the page is left out, so nothing is written outside the rows.
    const auto columns = static_cast<uint32_t>(width);
    const auto rows = static_cast<uint32_t>(height);
    uint8_t* bits = bitmap->Bits.data();
    const auto plot = [&](uint32_t column, uint32_t row) {
        if (column < columns && row < rows) {
            bits[int64_t{row} * layout->PaddedRow + column] = 1;
        }
    };
    const auto rowLine = [&](uint32_t row) {
        for (uint32_t column = edges.Left; column <= edges.Right && column < columns && row < rows;
             ++column) {
            plot(column, row);
        }
    };
    rowLine(edges.Top);
    for (uint32_t row = edges.Top; row <= edges.Bottom && row < rows; ++row) {
        plot(edges.Left, row);
        plot(edges.Right, row);
    }
    rowLine(edges.Bottom);
    return bitmap;
}

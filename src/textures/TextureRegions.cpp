/*
 * Cuts one region out of a texture page as an image and brings an image of the same size back into
 * that region. An export checks the region, copies its rows out of the content and hands them to
 * the format's converter. An import runs in layers: ReadRegionPixels turns the image into region
 * bytes, ReadRegionImport lays them into a copy of the whole page, and ImportRegion writes that
 * copy back, so a refusal or a declined remap comes before the content is touched. On a paletted
 * page the palette is only read, and colours that differ from it go through the remap choice. The
 * remaining functions pick a rectangle by index, name or pixel.
 */
#include "textures/TextureRegions.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/FormatConverters.h"
#include "imaging/IndexedPixels.h"
#include "imaging/Palette.h"
#include "imaging/PaletteRemap.h"
#include "pbdf/PodBdfStream.h"
#include "platform/StreamErrors.h"
#include "platform/TextUtils.h"

namespace {
// A paletted page holds one index byte a pixel, a direct-colour page a two-byte RGB565 value. The
// row and offset sums below all rest on this.
int32_t BytesPerPixel(const TPodTexture& texture) {
    return texture.IsPaletted() ? 1 : 2;
}

// "the texture has 3 rectangles: 0 "lane_a.tga", 1 "hub.tga", 2 "centre.tga"".
std::string RectangleList(const TPodTexture& texture) {
    if (texture.Rects.empty()) {
        return "the texture has no rectangles";
    }
    const size_t count = texture.Rects.size();
    std::string list = "the texture has " + std::to_string(count) +
                       (count == 1 ? " rectangle: " : " rectangles: ");
    // A file may hold any number; a message names the first few.
    constexpr size_t kNamed = 32;
    for (size_t i = 0; i < std::min(count, kNamed); ++i) {
        list += (i > 0 ? ", " : "") + std::to_string(i) + " \"" +
                Latin1DisplayText(texture.Rects[i].NameText()) + "\"";
    }
    if (count > kNamed) {
        // With 40 rectangles, 0 to 31 are named and the list ends in "(8 more)".
        list += ", ... (" + std::to_string(count - kNamed) + " more)";
    }
    return list;
}

// The indices of the rectangles named name, compared with same.
template <class TSame>
std::vector<size_t> RectanglesNamed(const TPodTexture& texture, std::string_view name, TSame same) {
    // All matches are gathered, not just the first, so that FindRectangle can tell a missing name
    // from an ambiguous one.
    std::vector<size_t> found;
    for (size_t i = 0; i < texture.Rects.size(); ++i) {
        if (same(texture.Rects[i].NameText(), name)) {
            found.push_back(i);
        }
    }
    return found;
}

// The texture's pixel bytes in the content, raising "Stream read error" when they do not lie
// inside it.
const uint8_t* PagePixels(const TPodBdfStream& content, const TPodTexture& texture) {
    const int64_t bytes = texture.PixelBytes();
    if (texture.Width <= 0 || texture.Height <= 0 || texture.PixData < 0 ||
        texture.PixData + bytes > content.Size()) {
        throw EReadError();
    }
    // Points into the content's own memory, not at a copy.
    return content.Memory() + texture.PixData;
}

// Whether the image's colours are the palette's: the entries the indices use are the same in
// both (entries no index uses may differ, as in a file that holds only the colours it uses).
bool SameColours(const uint8_t* indices, int32_t count, const uint8_t* imagePalette,
                 const imaging::TPalette& palette) {
    // The usual case, an exported region coming back, at once.
    if (std::memcmp(imagePalette, palette.data(), imaging::PaletteBytes) == 0) {
        return true;
    }
    // Mark the indices that occur first, then compare each marked entry once. An image using only
    // indices 0 and 5 passes even if its entry 9 differs from the page's, since its indices still
    // show the same colours there.
    bool used[imaging::PaletteEntries] = {};
    for (int32_t i = 0; i < count; ++i) {
        used[indices[i]] = true;
    }
    for (int32_t entry = 0; entry < imaging::PaletteEntries; ++entry) {
        if (used[entry] &&
            std::memcmp(imagePalette + 3 * entry, palette.data() + 3 * entry, 3) != 0) {
            return false;
        }
    }
    return true;
}

// An image for a region of a paletted page, as indices onto the page's palette.
std::optional<TMemoryStream> ReadPalettedRegion(TPodBdfStream& content, const TPodTexture& texture,
                                                const TTextureRegion& region, TImageFormat format,
                                                TStream& image, const TRemapChoice& remap) {
    // Ends in one of four ways: the image's own indices when its colours agree with the page's
    // palette, indices remapped onto that palette, nothing when the remap is declined, or an
    // exception.
    const imaging::TPalette palette = ReadTexturePalette(content, texture);
    const int32_t count = region.Width * region.Height;
    // Kept because the indexed importer may have read part of the image before refusing it, and
    // the true-colour reader needs it from its beginning.
    const int32_t start = image.GetPosition();
    TMemoryStream indices;
    TMemoryStream imagePalette;
    TMemoryStream colours; // the image in blue, green, red, when it must be mapped
    std::string refusal;
    try {
        ConvertersOf(format).ToPal8(image, indices, imagePalette, region.Width, region.Height);
        if (SameColours(indices.Memory(), count, imagePalette.Memory(), palette)) {
            indices.SetPosition(0);
            return indices;
        }
        if (!remap.Offered()) {
            throw EStreamError(SRegionPaletteDiffers);
        }
        // Indexed, but with other colours: the indices are looked up in the image's own palette,
        // giving three bytes a pixel. From here on the image is treated like a true-colour one.
        imaging::TPalette entries;
        std::copy_n(imagePalette.Memory(), imaging::PaletteBytes, entries.begin());
        colours.SetSize(3 * count);
        imaging::ExpandIndices(indices.Memory(), entries, colours.Memory(), count);
        refusal = SRegionPaletteDiffers;
    } catch (const EUnsupportedImageFile& notIndexed) {
        if (!remap.Offered()) {
            throw;
        }
        // Not an indexed image: perhaps a true-colour one.
        image.SetPosition(start);
        colours = ReadImageForRemap(format, image, region.Width, region.Height, notIndexed,
                                    remap.ChosenBeforehand());
        refusal = notIndexed.what();
    }
    // Both routes meet here with colours filled and refusal saying why the image could not come in
    // as it was. Choose comes only after the image has been read, so a question is not asked about
    // an image that cannot be used.
    const std::optional<TRemapMethod> method = remap.Choose(refusal);
    if (!method) {
        return std::nullopt;
    }
    // The buffer may still hold the importer's output, whole or partial. It can be reused because
    // the remap reads from colours, not from the old indices.
    indices.SetSize(count);
    indices.SetPosition(0);
    RemapToPalette(colours.Memory(), palette, *method, indices.Memory(), region.Width,
                   region.Height);
    return indices;
}
} // namespace

// A choice made only of digits is taken as an index and never as a name, so a rectangle named "12"
// is reached by its index. An empty choice goes to the name search.
size_t FindRectangle(const TPodTexture& texture, std::string_view choice) {
    if (!choice.empty() &&
        std::all_of(choice.begin(), choice.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // Nine digits at most, so that the number fits; a longer one is out of range anyway.
        const size_t index = choice.size() <= 9 ? std::stoul(std::string(choice)) : SIZE_MAX;
        if (index >= texture.Rects.size()) {
            throw EStreamError("rectangle index " + std::string(choice) + " is out of range (" +
                               RectangleList(texture) + ")");
        }
        return index;
    }
    std::vector<size_t> found = RectanglesNamed(
        texture, choice, [](std::string_view a, std::string_view b) { return a == b; });
    // Case is ignored only when no exact match exists. With "Lane" and "lane" on a page, "lane"
    // finds one, while "LANE" matches both and is refused as ambiguous.
    if (found.empty()) {
        found = RectanglesNamed(texture, choice, SameTextAscii);
    }
    // Appended piece by piece: GCC 12 sees an overlap that is not there in "\"" + text.
    std::string quoted = "\"";
    quoted += Latin1DisplayText(choice);
    quoted += '"';
    if (found.empty()) {
        throw EStreamError("no rectangle is named " + quoted + " (" + RectangleList(texture) +
                           "; choose one by name or index)");
    }
    if (found.size() > 1) {
        throw EStreamError(std::to_string(found.size()) + " rectangles are named " + quoted + " (" +
                           RectangleList(texture) + "; choose one by its index)");
    }
    return found.front();
}

std::optional<size_t> SmallestRectangleAt(const TPodTexture& texture, int32_t x, int32_t y) {
    std::optional<size_t> smallest;
    int64_t smallestPixels = 0;
    for (size_t i = 0; i < texture.Rects.size(); ++i) {
        const TTextureRegion r = RectangleRegion(texture, texture.Rects[i]);
        // The differences are taken only once x and y are known not to lie before the region's
        // edges. A region at Left 10 of Width 4 holds x from 10 to 13; 14 gives 4 and is passed
        // over.
        if (r.Empty() || x < r.Left || y < r.Top || x - r.Left >= r.Width ||
            y - r.Top >= r.Height) {
            continue;
        }
        const int64_t pixels = int64_t{r.Width} * r.Height;
        // Strictly fewer, so the earlier of two equally small rectangles stays.
        if (!smallest || pixels < smallestPixels) {
            smallest = i;
            smallestPixels = pixels;
        }
    }
    return smallest;
}

void CheckRegion(const TPodTexture& texture, const TTextureRegion& region) {
    if (region.Empty()) {
        throw EStreamError("The rectangle covers no pixels of its texture");
    }
    // The size is compared with the room left, rather than adding Left and Width, which could
    // overflow. On a page 256 wide, a region at Left 250 has room for 6 pixels, so a width of 7 is
    // refused.
    if (region.Left < 0 || region.Top < 0 || region.Left >= texture.Width ||
        region.Top >= texture.Height || region.Width > texture.Width - region.Left ||
        region.Height > texture.Height - region.Top) {
        throw EStreamError("The region " + std::to_string(region.Width) + "x" +
                           std::to_string(region.Height) + " at " + std::to_string(region.Left) +
                           "," + std::to_string(region.Top) + " does not lie inside the texture");
    }
}

// Nothing is checked here: the region must already have passed CheckRegion, and regionPixels must
// have room for all its rows. The rows are packed with no gap, while the source advances by a full
// page row. For a region at (10, 3) of a two-byte page 256 wide, the copy starts at byte (3 x 256
// + 10) x 2 = 1556 and moves on 512 bytes a row.
void CopyRegionOut(const uint8_t* page, const TPodTexture& texture, const TTextureRegion& region,
                   uint8_t* regionPixels) {
    const int32_t pixel = BytesPerPixel(texture);
    const size_t row = static_cast<size_t>(region.Width) * pixel;
    const uint8_t* from = page + (int64_t{region.Top} * texture.Width + region.Left) * pixel;
    for (int32_t y = 0; y < region.Height; ++y, from += int64_t{texture.Width} * pixel) {
        std::memcpy(regionPixels + y * row, from, row);
    }
}

// The mirror of CopyRegionOut, under the same preconditions. Only the region's part of each page
// row is written, so the pixels on either side keep their values.
void CopyRegionIn(const uint8_t* regionPixels, const TPodTexture& texture,
                  const TTextureRegion& region, uint8_t* page) {
    const int32_t pixel = BytesPerPixel(texture);
    const size_t row = static_cast<size_t>(region.Width) * pixel;
    uint8_t* to = page + (int64_t{region.Top} * texture.Width + region.Left) * pixel;
    for (int32_t y = 0; y < region.Height; ++y, to += int64_t{texture.Width} * pixel) {
        std::memcpy(to, regionPixels + y * row, row);
    }
}

void ExportRegion(TPodBdfStream& content, const TPodTexture& texture, const TTextureRegion& region,
                  TImageFormat format, TStream& dest) {
    CheckRegion(texture, region);
    const uint8_t* page = PagePixels(content, texture);
    // The region's rows, copied once into memory sized once.
    TMemoryStream pixels;
    CopyRegionOut(page, texture, region,
                  pixels.WriteInPlace(region.Width * region.Height * BytesPerPixel(texture)));
    // Back to the first row, as the copy is now to be read as the converter's input.
    pixels.SetPosition(0);
    const TFormatConverters& converters = ConvertersOf(format);
    if (texture.IsPaletted()) {
        TMemoryStream palette;
        palette.WriteBuffer(ReadTexturePalette(content, texture).data(), imaging::PaletteBytes);
        palette.SetPosition(0);
        converters.FromPal8(pixels, palette, dest, region.Width, region.Height);
    } else {
        converters.FromRgb565(pixels, dest, region.Width, region.Height);
    }
}

std::optional<TMemoryStream> ReadRegionPixels(TPodBdfStream& content, const TPodTexture& texture,
                                              const TTextureRegion& region, TImageFormat format,
                                              TStream& image, const TRemapChoice& remap) {
    // Comes before anything is read from the image, and also covers ReadRegionImport, whose
    // CopyRegionIn relies on it.
    CheckRegion(texture, region);
    if (texture.IsPaletted()) {
        return ReadPalettedRegion(content, texture, region, format, image, remap);
    }
    // On a direct-colour page the remap choice plays no part: there is no palette to map onto.
    TMemoryStream pixels;
    ConvertersOf(format).ToRgb565(image, pixels, region.Width, region.Height);
    pixels.SetPosition(0);
    return pixels;
}

std::optional<TTextureBytes> ReadRegionImport(TPodBdfStream& content, const TPodTexture& texture,
                                              const TTextureRegion& region, TImageFormat format,
                                              TStream& image, const TRemapChoice& remap) {
    std::optional<TMemoryStream> pixels =
        ReadRegionPixels(content, texture, region, format, image, remap);
    if (!pixels) {
        return std::nullopt;
    }
    // The page is read only once the region's pixels are settled. The change is made in this copy,
    // which lets a caller keep the old bytes before writing the new ones.
    TTextureBytes page = ReadTextureBytes(content, texture);
    CopyRegionIn(pixels->Memory(), texture, region, page.Pixels.Memory());
    return page;
}

bool ImportRegion(TPodBdfStream& content, const TPodTexture& texture, const TTextureRegion& region,
                  TImageFormat format, TStream& image, const TRemapChoice& remap) {
    const std::optional<TTextureBytes> page =
        ReadRegionImport(content, texture, region, format, image, remap);
    // A declined remap stops at the first test, so no write is attempted.
    return page && WriteTextureBytes(content, texture, *page);
}

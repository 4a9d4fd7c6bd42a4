#include "imaging/TextureImages.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "imaging/Palette.h"
#include "imaging/PodUtils.h"
#include "imaging/Rgb565Pixels.h"
#include "pbdf/PodBdfStream.h"
#include "platform/StreamErrors.h"
#include "platform/TextUtils.h"

namespace {
// The byte count of the texture's pixels, refused when it would not fit a stream.
int32_t PixelBytes(const TPodTexture& texture) {
    const int64_t bytes = texture.PixelBytes();
    if (texture.Width <= 0 || texture.Height <= 0 || bytes > TPodBdfStream::MaxCapacity) {
        throw EStreamError("Texture size " + std::to_string(texture.Width) + "x" +
                           std::to_string(texture.Height) + " is not supported");
    }
    return static_cast<int32_t>(bytes);
}

// The converters of one image format, both ways, for both pixel forms.
struct TFormatConverters {
    void (*FromRgb565)(TStream& pixels, TStream& dest, int32_t width, int32_t height);
    void (*FromPal8)(TStream& pixels, TStream& palette, TStream& dest, int32_t width,
                     int32_t height);
    void (*ToRgb565)(TStream& image, TStream& pixels, int32_t width, int32_t height);
    void (*ToPal8)(TStream& image, TStream& pixels, TStream& palette, int32_t width,
                   int32_t height);
    void (*ToRgb888)(TStream& image, TStream& pixels, int32_t width, int32_t height);
};

// One row a format, in the order of TImageFormat.
constexpr TFormatConverters kConverters[] = {
    {Rgb565ToTga, Pal8ToTga, TgaToRgb565, TgaToPal8, TgaToRgb888},
    {Rgb565ToBmp, Pal8ToBmp, BmpToRgb565, BmpToPal8, BmpToRgb888},
    {Rgb565ToPng, Pal8ToPng, PngToRgb565, PngToPal8, PngToRgb888},
};
static_assert(std::size(kConverters) == static_cast<size_t>(TImageFormat::Png) + 1);

const TFormatConverters& ConvertersOf(TImageFormat format) {
    return kConverters[static_cast<size_t>(format)];
}

bool LiesInside(const TPodBdfStream& content, int64_t offset, int64_t count) {
    return offset >= 0 && offset + count <= content.Size();
}

// Refuses a texture whose pixels (or palette) do not lie inside the content, saying so.
void CheckInsideContent(const TPodBdfStream& content, const TPodTexture& texture,
                        int32_t pixelBytes) {
    const auto refuse = [&](const char* what, int32_t offset, int32_t count) {
        throw EStreamError("Texture cut short: its " + std::string(what) + " at $" +
                           Hex8(static_cast<uint32_t>(offset)) + " (" + std::to_string(count) +
                           " bytes) run past the end of the content ($" +
                           Hex8(static_cast<uint32_t>(content.Size())) + " bytes)");
    };
    if (texture.IsPaletted() && !LiesInside(content, texture.PalData, imaging::PaletteBytes)) {
        refuse("palette bytes", texture.PalData, imaging::PaletteBytes);
    }
    if (!LiesInside(content, texture.PixData, pixelBytes)) {
        refuse("pixels", texture.PixData, pixelBytes);
    }
}

// Runs an importer; an image file that ends before the importer has all it needs is refused
// as cut short (its other errors pass as they are).
template <class Importer> void CatchCutShort(Importer&& importer) {
    try {
        importer();
    } catch (const EReadError& e) {
        if (e.SystemError()) {
            throw;
        }
        throw EDamagedImageFile("Image file cut short: it ends before its pixels do");
    }
}

// An indexed image (8-bit TGA or BMP with a colour map, indexed PNG) for a direct-colour page,
// as editors save a page of few colours by themselves: its colours, narrowed to RGB565. Raises
// as the indexed importer of the format does.
void ExpandIndexedImage(const TFormatConverters& converters, TStream& image,
                        const TPodTexture& texture, TMemoryStream& pixels) {
    TMemoryStream indices;
    TMemoryStream palette;
    converters.ToPal8(image, indices, palette, texture.Width, texture.Height);
    pixels.SetSize(static_cast<int32_t>(texture.PixelBytes()));
    pixels.SetPosition(0);
    imaging::ReduceIndexedPixels(indices.Memory(), palette.Memory(), pixels.Memory(),
                                 int64_t{texture.Width} * texture.Height);
}

void ReadAt(TPodBdfStream& content, int32_t offset, TMemoryStream& into, int32_t count) {
    into.SetSize(count);
    into.SetPosition(0);
    content.SetPosition(offset);
    content.ReadBuffer(into.Memory(), count);
}
} // namespace

void ReadTextureBytes(TPodBdfStream& content, const TPodTexture& texture, TMemoryStream& pixels,
                      TMemoryStream& palette) {
    const int32_t pixelBytes = PixelBytes(texture);
    CheckInsideContent(content, texture, pixelBytes);
    if (texture.IsPaletted()) {
        ReadAt(content, texture.PalData, palette, imaging::PaletteBytes);
    }
    ReadAt(content, texture.PixData, pixels, pixelBytes);
}

void ExportTexture(TPodBdfStream& content, const TPodTexture& texture, TImageFormat format,
                   TStream& dest) {
    const int32_t pixelBytes = PixelBytes(texture);
    CheckInsideContent(content, texture, pixelBytes);
    TMemoryStream palette;
    if (texture.IsPaletted()) {
        ReadAt(content, texture.PalData, palette, imaging::PaletteBytes);
    }
    // The converter reads the pixels straight from the content, without a copy.
    content.SetPosition(texture.PixData);
    const TFormatConverters& converters = ConvertersOf(format);
    if (texture.IsPaletted()) {
        converters.FromPal8(content, palette, dest, texture.Width, texture.Height);
    } else {
        converters.FromRgb565(content, dest, texture.Width, texture.Height);
    }
}

bool WriteTextureBytes(TPodBdfStream& content, const TPodTexture& texture,
                       const TMemoryStream& pixels, const TMemoryStream& palette) {
    const int32_t pixelBytes = PixelBytes(texture);
    if (texture.IsPaletted() && palette.Size() != imaging::PaletteBytes) {
        return false;
    }
    if (pixels.Size() != pixelBytes) {
        return false;
    }
    // Writing past the end would grow the content instead of patching the texture.
    CheckInsideContent(content, texture, pixelBytes);
    if (texture.IsPaletted()) {
        content.SetPosition(texture.PalData);
        content.WriteBuffer(palette.Memory(), imaging::PaletteBytes);
    }
    content.SetPosition(texture.PixData);
    content.WriteBuffer(pixels.Memory(), pixelBytes);
    return true;
}

TConvertedTexture ConvertTextureImage(const TPodTexture& texture, TImageFormat format,
                                      TStream& image) {
    TConvertedTexture converted;
    const TFormatConverters& converters = ConvertersOf(format);
    if (texture.IsPaletted()) {
        CatchCutShort([&] {
            converters.ToPal8(image, converted.Pixels, converted.Palette, texture.Width,
                              texture.Height);
        });
        return converted;
    }
    const int32_t start = image.GetPosition();
    try {
        CatchCutShort(
            [&] { converters.ToRgb565(image, converted.Pixels, texture.Width, texture.Height); });
    } catch (const EUnsupportedImageFile& refusal) {
        // Perhaps an indexed image of the page; any other file keeps the first refusal.
        image.SetPosition(start);
        try {
            CatchCutShort(
                [&] { ExpandIndexedImage(converters, image, texture, converted.Pixels); });
        } catch (const EUnsupportedImageFile&) {
            throw refusal;
        }
    }
    return converted;
}

TConvertedTexture ReadTextureImage(const TPodTexture& texture, TImageFormat format, TStream& image,
                                   bool remapChosen) {
    const int32_t start = image.GetPosition();
    std::string refusal;
    try {
        return ConvertTextureImage(texture, format, image);
    } catch (const EUnsupportedImageFile& e) {
        if (!texture.IsPaletted()) {
            throw;
        }
        refusal = e.what();
    }
    // Not an indexed image: perhaps a true-colour one, which a remap can bring onto the page.
    image.SetPosition(start);
    TMemoryStream trueColor;
    try {
        CatchCutShort([&] {
            ConvertersOf(format).ToRgb888(image, trueColor, texture.Width, texture.Height);
        });
    } catch (const EUnsupportedImageFile&) {
        throw EUnsupportedImageFile(refusal);
    } catch (const EDamagedImageFile&) {
        throw; // a true-colour image of the page, cut short or damaged: that is what to mend
    } catch (const EStreamError&) {
        if (!remapChosen) {
            throw EUnsupportedImageFile(refusal);
        }
        throw;
    }
    TConvertedTexture converted;
    converted.TrueColor = std::move(trueColor);
    converted.Refusal = refusal;
    return converted;
}

void RemapTextureImage(TPodBdfStream& content, const TPodTexture& texture, TRemapMethod method,
                       TConvertedTexture& converted) {
    ReadAt(content, texture.PalData, converted.Palette, imaging::PaletteBytes);
    imaging::TPalette palette;
    std::copy_n(converted.Palette.Memory(), imaging::PaletteBytes, palette.begin());
    converted.Pixels.SetSize(PixelBytes(texture));
    converted.Pixels.SetPosition(0);
    RemapToPalette(converted.TrueColor.Memory(), palette, method, converted.Pixels.Memory(),
                   texture.Width, texture.Height);
    converted.TrueColor.Clear();
}

bool ImportTexture(TPodBdfStream& content, const TPodTexture& texture, TImageFormat format,
                   TStream& image, std::optional<TRemapMethod> remap) {
    if (!remap) {
        const TConvertedTexture converted = ConvertTextureImage(texture, format, image);
        return WriteTextureBytes(content, texture, converted.Pixels, converted.Palette);
    }
    TConvertedTexture converted = ReadTextureImage(texture, format, image, true);
    if (converted.NeedsRemap()) {
        RemapTextureImage(content, texture, *remap, converted);
    }
    return WriteTextureBytes(content, texture, converted.Pixels, converted.Palette);
}

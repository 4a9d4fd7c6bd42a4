/*
 * Moves one texture's pixels and palette between the content and byte buffers or image files. An
 * export checks the byte ranges, then lets the format's converter read the pixels out of the
 * content. An import first turns the image into a TTextureBytes without writing to the content,
 * falling back to a remap onto the current palette when the indexed importer refuses the image;
 * WriteTextureBytes then checks sizes and ranges and patches the content. Exports and writes move
 * the content's stream position, while the plain reads go through its memory and leave it alone.
 */
#include "textures/TextureImages.h"

#include <algorithm>
#include <utility>

#include "imaging/FormatConverters.h"
#include "imaging/Palette.h"
#include "imaging/PodUtils.h"
#include "pbdf/PodBdfStream.h"
#include "platform/StreamErrors.h"

namespace {
// The byte count of the texture's pixels, refused when it would not fit a stream.
int32_t PixelBytes(const TPodTexture& texture) {
    // Compared as a 64-bit count before it is narrowed, so the cast below cannot lose bits.
    const int64_t bytes = texture.PixelBytes();
    if (texture.Width <= 0 || texture.Height <= 0 || bytes > TPodBdfStream::MaxCapacity) {
        throw EStreamError("Texture size " + std::to_string(texture.Width) + "x" +
                           std::to_string(texture.Height) + " is not supported");
    }
    return static_cast<int32_t>(bytes);
}

// The sum is taken in 64 bits, so an offset near 2^31 cannot wrap back into range. In 1000 bytes
// of content, a 768-byte palette fits at offset 232 but not at 233.
bool LiesInside(const TPodBdfStream& content, int64_t offset, int64_t count) {
    return offset >= 0 && offset + count <= content.Size();
}

// The count bytes at offset into into, at position 0: one copy, into memory sized once (or
// reused), without first zero-filling it. Raises "Stream read error" when they do not lie inside
// the content, leaving into as it was.
void ReadAt(TPodBdfStream& content, int32_t offset, TMemoryStream& into, int32_t count) {
    if (!LiesInside(content, offset, count)) {
        throw EReadError();
    }
    into.SetSize(0);
    into.SetPosition(0);
    into.WriteBuffer(content.Memory() + offset, count);
    // Rewound, because the write leaves the position at the end and a converter given this stream
    // would find nothing left to read.
    into.SetPosition(0);
}
} // namespace

void ReadTextureBytes(TPodBdfStream& content, const TPodTexture& texture, TMemoryStream& pixels,
                      TMemoryStream& palette) {
    // Raises for an unsupported size before either stream is touched. For a direct-colour texture
    // palette is left as the caller passed it.
    const int32_t pixelBytes = PixelBytes(texture);
    if (texture.IsPaletted()) {
        ReadAt(content, texture.PalData, palette, imaging::PaletteBytes);
    }
    ReadAt(content, texture.PixData, pixels, pixelBytes);
}

void ExportTexture(TPodBdfStream& content, const TPodTexture& texture, TImageFormat format,
                   TStream& dest) {
    const int32_t pixelBytes = PixelBytes(texture);
    // Checked before the converter starts, so that a page running past the end raises while dest
    // is still untouched. The palette's range is checked below for the same reason.
    if (!LiesInside(content, texture.PixData, pixelBytes)) {
        throw EReadError();
    }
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

bool TTextureBytes::operator==(const TTextureBytes& other) const {
    return SameBytes(Pixels, other.Pixels) && SameBytes(Palette, other.Palette);
}

// Starts from empty streams, so a direct-colour texture ends with an empty Palette, as FitsTexture
// requires.
TTextureBytes ReadTextureBytes(TPodBdfStream& content, const TPodTexture& texture) {
    TTextureBytes bytes;
    ReadTextureBytes(content, texture, bytes.Pixels, bytes.Palette);
    return bytes;
}

// A 128x128 paletted page needs 16384 pixel bytes and 768 palette bytes; a direct-colour one needs
// 32768 and an empty palette. An unsupported texture size raises here instead of giving false.
bool FitsTexture(const TPodTexture& texture, const TTextureBytes& bytes) {
    return bytes.Pixels.Size() == PixelBytes(texture) &&
           bytes.Palette.Size() == (texture.IsPaletted() ? imaging::PaletteBytes : 0);
}

bool WriteTextureBytes(TPodBdfStream& content, const TPodTexture& texture,
                       const TTextureBytes& bytes) {
    return WriteTextureBytes(content, texture, bytes.Pixels, bytes.Palette);
}

bool WriteTextureBytes(TPodBdfStream& content, const TPodTexture& texture,
                       const TMemoryStream& pixels, const TMemoryStream& palette) {
    const int32_t pixelBytes = PixelBytes(texture);
    // The palette's size matters only for a paletted texture; for a direct-colour one whatever
    // palette holds is ignored.
    if (texture.IsPaletted() && palette.Size() != imaging::PaletteBytes) {
        return false;
    }
    if (pixels.Size() != pixelBytes) {
        return false;
    }
    // Writing past the end would grow the content instead of patching the texture.
    if (!LiesInside(content, texture.PixData, pixelBytes) ||
        (texture.IsPaletted() && !LiesInside(content, texture.PalData, imaging::PaletteBytes))) {
        throw EReadError();
    }
    // Both ranges have been checked by now, so a bad pixel range cannot leave a new palette beside
    // old pixels. The palette is written in place, which recolours every other texture that reads
    // the same PalData.
    if (texture.IsPaletted()) {
        content.SetPosition(texture.PalData);
        content.WriteBuffer(palette.Memory(), imaging::PaletteBytes);
    }
    content.SetPosition(texture.PixData);
    content.WriteBuffer(pixels.Memory(), pixelBytes);
    return true;
}

TRemapChoice TRemapChoice::Asking(TAsk ask) {
    TRemapChoice choice;
    choice.ask_ = std::move(ask);
    return choice;
}

std::optional<TRemapMethod> TRemapChoice::Choose(const std::string& refusal) const {
    if (method_) {
        return method_;
    }
    // Without a method or a question the answer is none, the same as a user who declines.
    return ask_ ? ask_(refusal) : std::nullopt;
}

namespace {
// The bytes the importer of the texture's form and the format makes of the image.
TTextureBytes ConvertTextureImage(const TPodTexture& texture, TImageFormat format, TStream& image) {
    TTextureBytes converted;
    const TFormatConverters& converters = ConvertersOf(format);
    if (texture.IsPaletted()) {
        converters.ToPal8(image, converted.Pixels, converted.Palette, texture.Width,
                          texture.Height);
    } else {
        converters.ToRgb565(image, converted.Pixels, texture.Width, texture.Height);
    }
    return converted;
}
} // namespace

std::optional<TTextureBytes> ReadTextureImport(TPodBdfStream& content, const TPodTexture& texture,
                                               TImageFormat format, TStream& image,
                                               const TRemapChoice& remap) {
    // The image need not begin at position 0, and the first attempt may consume part of it before
    // refusing, so the second reading has to return to this point.
    const int32_t start = image.GetPosition();
    try {
        return ConvertTextureImage(texture, format, image);
    } catch (const EUnsupportedImageFile& refusal) {
        // A direct-colour texture has no palette to map onto, and without an offered remap the
        // importer's own refusal is the final word.
        if (!texture.IsPaletted() || !remap.Offered()) {
            throw;
        }
        // Not an indexed image: perhaps a true-colour one, which a remap brings onto the page.
        image.SetPosition(start);
        // Read before the method is asked for: an image that is no use in true colour either
        // raises here, and the user is never asked about it.
        const TMemoryStream trueColor = ReadImageForRemap(
            format, image, texture.Width, texture.Height, refusal, remap.ChosenBeforehand());
        const std::optional<TRemapMethod> method = remap.Choose(refusal.what());
        if (!method) {
            return std::nullopt;
        }
        // The palette stays as it is.
        TTextureBytes mapped;
        // Copied into the result as well, so that it has the sizes WriteTextureBytes demands;
        // writing it back then puts the same 768 bytes where they were.
        ReadAt(content, texture.PalData, mapped.Palette, imaging::PaletteBytes);
        imaging::TPalette palette;
        std::copy_n(mapped.Palette.Memory(), imaging::PaletteBytes, palette.begin());
        // The remap writes through a raw pointer, so the room must exist first: one index byte for
        // each pixel, as the texture is paletted here.
        mapped.Pixels.SetSize(PixelBytes(texture));
        RemapToPalette(trueColor.Memory(), palette, *method, mapped.Pixels.Memory(), texture.Width,
                       texture.Height);
        return mapped;
    }
}

// Does not look at IsPaletted: the caller must pass a paletted texture, or the bytes at PalData
// mean nothing.
imaging::TPalette ReadTexturePalette(TPodBdfStream& content, const TPodTexture& texture) {
    imaging::TPalette palette;
    if (!LiesInside(content, texture.PalData, imaging::PaletteBytes)) {
        throw EReadError();
    }
    std::copy_n(content.Memory() + texture.PalData, imaging::PaletteBytes, palette.begin());
    return palette;
}

TMemoryStream ReadImageForRemap(TImageFormat format, TStream& image, int32_t width, int32_t height,
                                const EUnsupportedImageFile& refusal, bool chosenBeforehand) {
    TMemoryStream trueColor;
    try {
        ConvertersOf(format).ToRgb888(image, trueColor, width, height);
    } catch (const EUnsupportedImageFile&) {
        // Both readers refused the image, so the first refusal is raised, which speaks of the
        // indexed form the texture needs.
        throw refusal;
    } catch (const EStreamError&) {
        // With a question instead of a method, any reading error becomes the indexed importer's
        // refusal; with a method already chosen, the error passes on as it is.
        if (!chosenBeforehand) {
            throw refusal;
        }
        throw;
    }
    return trueColor;
}

bool ImportTexture(TPodBdfStream& content, const TPodTexture& texture, TImageFormat format,
                   TStream& image, const TRemapChoice& remap) {
    const std::optional<TTextureBytes> bytes =
        ReadTextureImport(content, texture, format, image, remap);
    // Declining leaves bytes empty, and the && then skips the write.
    return bytes && WriteTextureBytes(content, texture, *bytes);
}

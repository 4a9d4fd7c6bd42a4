#include "imaging/TextureImages.h"

#include "imaging/Palette.h"
#include "imaging/PodUtils.h"
#include "pbdf/PodBdfStream.h"
#include "platform/StreamErrors.h"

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

bool LiesInside(const TPodBdfStream& content, int64_t offset, int64_t count) {
    return offset >= 0 && offset + count <= content.Size();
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
    if (texture.IsPaletted()) {
        ReadAt(content, texture.PalData, palette, imaging::PaletteBytes);
    }
    ReadAt(content, texture.PixData, pixels, pixelBytes);
}

void ExportTexture(TPodBdfStream& content, const TPodTexture& texture, TImageFormat format,
                   TStream& dest) {
    TMemoryStream pixels;
    TMemoryStream palette;
    ReadTextureBytes(content, texture, pixels, palette);
    const int32_t w = texture.Width;
    const int32_t h = texture.Height;
    if (texture.IsPaletted()) {
        format == TImageFormat::Bmp ? Pal8ToBmp(pixels, palette, dest, w, h)
                                    : Pal8ToTga(pixels, palette, dest, w, h);
    } else {
        format == TImageFormat::Bmp ? Rgb565ToBmp(pixels, dest, w, h)
                                    : Rgb565ToTga(pixels, dest, w, h);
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
    if (!LiesInside(content, texture.PixData, pixelBytes) ||
        (texture.IsPaletted() && !LiesInside(content, texture.PalData, imaging::PaletteBytes))) {
        throw EReadError();
    }
    if (texture.IsPaletted()) {
        content.SetPosition(texture.PalData);
        content.WriteBuffer(palette.Memory(), imaging::PaletteBytes);
    }
    content.SetPosition(texture.PixData);
    content.WriteBuffer(pixels.Memory(), pixelBytes);
    return true;
}

bool ImportTexture(TPodBdfStream& content, const TPodTexture& texture, TImageFormat format,
                   TStream& image) {
    TMemoryStream pixels;
    TMemoryStream palette;
    const int32_t w = texture.Width;
    const int32_t h = texture.Height;
    if (texture.IsPaletted()) {
        format == TImageFormat::Bmp ? BmpToPal8(image, pixels, palette, w, h)
                                    : TgaToPal8(image, pixels, palette, w, h);
    } else {
        format == TImageFormat::Bmp ? BmpToRgb565(image, pixels, w, h)
                                    : TgaToRgb565(image, pixels, w, h);
    }
    return WriteTextureBytes(content, texture, pixels, palette);
}

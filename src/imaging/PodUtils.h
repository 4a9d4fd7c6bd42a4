#pragma once
// Texture pixels to and from TGA, BMP and PNG image files, and preview bitmaps.
// Converters take byte streams, read from each source's current position and write at each
// destination's current position, never seek, and take width and height last, width first.
// Importers check everything and read every row before they write a single byte.
// Refusals raise EStreamError with the program's "Unsupported image file/size" messages; a
// short source raises EReadError. A width or height that is not positive, or so large that a
// byte count would not fit the streams' 32-bit sizes, is refused with the size message before
// anything is written (by an exporter before it reads, by an importer after its format check);
// the TGA exporters also refuse sizes above 65535 (the header's 16 bits). The PNG importers
// refuse a file that breaks off or is damaged as not of the kind they need, rather than raising
// EReadError.

#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/ImageHeaders.h"
#include "platform/Stream.h"

// Direct-colour textures (RGB565) and 24-bit files.
void Rgb565ToTga(TStream& pixels, TStream& dest, int32_t width, int32_t height);
void Rgb565ToBmp(TStream& pixels, TStream& dest, int32_t width, int32_t height);
void TgaToRgb565(TStream& image, TStream& pixels, int32_t width, int32_t height);
void BmpToRgb565(TStream& image, TStream& pixels, int32_t width, int32_t height);

// Paletted textures (8-bit indices, 768-byte RGB palette) and colour-mapped 8-bit files.
void Pal8ToTga(TStream& pixels, TStream& palette, TStream& dest, int32_t width, int32_t height);
void Pal8ToBmp(TStream& pixels, TStream& palette, TStream& dest, int32_t width, int32_t height);
void TgaToPal8(TStream& image, TStream& pixels, TStream& palette, int32_t width, int32_t height);
void BmpToPal8(TStream& image, TStream& pixels, TStream& palette, int32_t width, int32_t height);

// PNG files. A direct-colour texture is written as 8-bit RGB and read from 8-bit RGB or RGBA
// (alpha ignored); a paletted texture is written as 8-bit indices with its 256 entries and read
// from an indexed PNG of any index depth, entries the file lacks black. Either may be
// interlaced when read. Raises EStreamError "PNG encoding failed" when the library cannot
// write a file.
void Rgb565ToPng(TStream& pixels, TStream& dest, int32_t width, int32_t height);
void Pal8ToPng(TStream& pixels, TStream& palette, TStream& dest, int32_t width, int32_t height);
void PngToRgb565(TStream& image, TStream& pixels, int32_t width, int32_t height);
void PngToPal8(TStream& image, TStream& pixels, TStream& palette, int32_t width, int32_t height);
// False in a build without libpng (VELVANE_PNG=OFF, as on Windows), whose four PNG converters
// above raise EStreamError(PodConst::SPngNotAvailable).
bool PngAvailable();

// True-colour files read in full 8 bits a channel, for a remap onto a paletted texture's
// palette: uncompressed 24 or 32-bit TGA and BMP (a 32-bit BMP also with the bit fields of
// that layout) and 8-bit RGB or RGBA PNG. pixels receives width x height pixels of 3 bytes,
// blue, green, red, the top row first; a fourth byte, alpha or unused, is dropped. TGA and BMP
// files of another kind are refused with "Uncompressed RGB888 or RGBA8888" (a BMP without its
// signature as "Windows Bitmap"), PNG files as the direct-colour PNG importer refuses them.
void TgaToRgb888(TStream& image, TStream& pixels, int32_t width, int32_t height);
void BmpToRgb888(TStream& image, TStream& pixels, int32_t width, int32_t height);
void PngToRgb888(TStream& image, TStream& pixels, int32_t width, int32_t height);

// A device-independent bitmap: the 40-byte information header (a negative biHeight: rows
// top-down), a colour table (8-bit bitmaps only, 256 entries of blue, green, red, 0) and pixel
// rows, each starting at a multiple of 4 bytes. The window wraps Bits in an image without
// copying.
struct TDibSection {
    imaging::TBmpInfoHeader Header;
    std::vector<uint8_t> ColorTable; // 4 bytes an entry: blue, green, red, reserved
    std::vector<uint8_t> Bits;       // |Header.biHeight| rows of Stride() bytes

    int32_t Stride() const { return (Header.biWidth * Header.biBitCount / 8 + 3) / 4 * 4; }
};

// The owning handle of a preview bitmap; null stands for "no bitmap". (Not named after Win32's
// HBITMAP, which Qt's headers declare on Windows.)
using TBitmapHandle = std::unique_ptr<TDibSection>;

// A 24-bit bitmap from width x height RGB565 pixels; null when the pixels run short or no
// bitmap can have the size (no error).
TBitmapHandle Rgb565ToDib(TStream& pixels, int32_t width, int32_t height);
// An 8-bit bitmap from indices and a 768-byte palette; a short palette raises the read error
// before any bitmap exists, short pixels or an impossible size give null.
TBitmapHandle Pal8ToDib(TStream& pixels, TStream& palette, int32_t width, int32_t height);

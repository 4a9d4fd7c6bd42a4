#pragma once
// One named rectangle of a texture page as a thing of its own: its region (RectangleRegion)
// exported as an image of the region's size, and an image of that size brought back into the
// region alone, the rest of the page untouched. The window's region commands and the CLI's
// --rect options call these.
//
//   const TTextureRegion region = RectangleRegion(texture, texture.Rects[i]);
//   ExportRegion(content, texture, region, TImageFormat::Png, file);
//   std::optional<TTextureBytes> page = ReadRegionImport(content, texture, region, format, image);
//   WriteTextureBytes(content, texture, *page);   // an undo step keeps the bytes before
//
// A paletted page's palette is shared by its directory, and a region never changes it: an
// indexed image whose colours are the page's palette entries at the indices it uses comes in as
// its indices; any other image (true colour, or indexed with other colours) comes in only
// mapped onto the page's palette, as the remap choice says (TextureImages.h).

#include <cstdint>
#include <optional>
#include <string_view>

#include "imaging/ImageFormat.h"
#include "platform/MemoryStream.h"
#include "textures/PodTextures.h"
#include "textures/TextureImages.h"
#include "textures/TextureRegion.h"

class TPodBdfStream;

// The message of an indexed image for a paletted region whose colours are not the page's.
inline constexpr const char* SRegionPaletteDiffers =
    "The image's palette is not the texture's, which a region keeps: its colours must be mapped "
    "onto the palette";

// The index in texture.Rects of the rectangle choice names: an index in decimal ("0", "12"), or
// a name, matched exactly or else in any case of A-Z when that names one alone. Raises
// EStreamError for an index out of range, or a name that is not there or not unique, listing
// the texture's rectangles (names escaped for a terminal).
size_t FindRectangle(const TPodTexture& texture, std::string_view choice);

// The rectangle whose region holds page pixel (x, y) and is the smallest (fewest pixels) of
// those that do, the first in the list of equally small ones; none when no region holds it.
std::optional<size_t> SmallestRectangleAt(const TPodTexture& texture, int32_t x, int32_t y);

// Raises EStreamError unless region is a non-empty region inside the texture's page, as the
// region of a rectangle that covers no pixels (edges crossed, or wholly off the page) is not.
void CheckRegion(const TPodTexture& texture, const TTextureRegion& region);

// The region's pixel bytes out of the page's (width x height pixels, rows from the top, as
// many bytes a pixel as the page has), or back into them. page is the texture's pixel bytes.
void CopyRegionOut(const uint8_t* page, const TPodTexture& texture, const TTextureRegion& region,
                   uint8_t* regionPixels);
void CopyRegionIn(const uint8_t* regionPixels, const TPodTexture& texture,
                  const TTextureRegion& region, uint8_t* page);

// Writes the region as an image file of its size into dest: a paletted region as an indexed
// image with the page's palette. Raises as CheckRegion does, and "Stream read error" when the
// texture's bytes do not lie inside the content.
void ExportRegion(TPodBdfStream& content, const TPodTexture& texture, const TTextureRegion& region,
                  TImageFormat format, TStream& dest);

// Reads an image file of the region's size (from its position) for the region: the region's
// new pixel bytes, as CopyRegionOut gives them. Nothing when the user declined the remap. The
// importers' refusals pass unchanged; an indexed image of other colours on a paletted page
// without a remap is refused with SRegionPaletteDiffers.
std::optional<TMemoryStream> ReadRegionPixels(TPodBdfStream& content, const TPodTexture& texture,
                                              const TTextureRegion& region, TImageFormat format,
                                              TStream& image, const TRemapChoice& remap = {});

// ReadRegionPixels, put into the page: the texture's new bytes, the whole page (pixels outside
// the region as they are, the palette unchanged), for WriteTextureBytes.
std::optional<TTextureBytes> ReadRegionImport(TPodBdfStream& content, const TPodTexture& texture,
                                              const TTextureRegion& region, TImageFormat format,
                                              TStream& image, const TRemapChoice& remap = {});

// ReadRegionImport, then WriteTextureBytes. False when nothing was written (the remap was
// declined). A refusal leaves the content as it was.
bool ImportRegion(TPodBdfStream& content, const TPodTexture& texture, const TTextureRegion& region,
                  TImageFormat format, TStream& image, const TRemapChoice& remap = {});

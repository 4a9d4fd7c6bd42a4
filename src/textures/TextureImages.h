#pragma once
// Moving one texture between the decoded content and an image file, as the window's Export
// and Import and the CLI's export and import commands do it: the texture's bytes are read
// through the stream at PalData and PixData, and written back there after an import.

#include <cstdint>
#include <optional>
#include <string>

#include "imaging/PaletteRemap.h"
#include "platform/MemoryStream.h"
#include "textures/PodTextures.h"

class TPodBdfStream;

enum class TImageFormat { Tga, Bmp, Png };

// Copies the texture's pixel bytes (and, for a paletted texture, its 768 palette bytes) into
// pixels and palette, both at position 0. Raises "Stream read error" when they do not lie
// inside the content.
void ReadTextureBytes(TPodBdfStream& content, const TPodTexture& texture, TMemoryStream& pixels,
                      TMemoryStream& palette);

// Writes the texture as a whole image file of the format into dest.
void ExportTexture(TPodBdfStream& content, const TPodTexture& texture, TImageFormat format,
                   TStream& dest);

// Writes converted bytes into the content in place. Returns false, changing nothing, when the
// sizes are not the texture's (the "Internal error" case); raises EStreamError when the
// texture's bytes do not lie inside the content.
bool WriteTextureBytes(TPodBdfStream& content, const TPodTexture& texture,
                       const TMemoryStream& pixels, const TMemoryStream& palette);

// The bytes an importer made of an image for one texture, not yet written into the content.
// Read by ReadTextureImage, a true-colour image for a paletted texture comes instead as its
// pixels waiting for a remap onto the texture's palette (RemapTextureImage).
struct TConvertedTexture {
    TMemoryStream Pixels;
    TMemoryStream Palette;   // empty for a direct-colour texture
    TMemoryStream TrueColor; // blue, green, red, top row first, while a remap waits
    std::string Refusal;     // the paletted importer's refusal of that true-colour image

    bool NeedsRemap() const { return TrueColor.Size() != 0; }
};

// Converts the image file (read from its position) with the importer of the texture's form and
// the format. The importer's refusals ("Unsupported image file/size ...") pass unchanged.
TConvertedTexture ConvertTextureImage(const TPodTexture& texture, TImageFormat format,
                                      TStream& image);

// ConvertTextureImage, except where a paletted texture's importer refuses the kind of file and
// the file is a true-colour image (24 or 32-bit TGA or BMP, RGB or RGBA PNG) of the texture's
// size: that image comes back waiting for a remap. Any other file is refused as
// ConvertTextureImage refuses it, also a true-colour image of another size; when the caller has
// already chosen a remap, that image is refused with the size message instead, which is then
// the one that matters.
TConvertedTexture ReadTextureImage(const TPodTexture& texture, TImageFormat format, TStream& image,
                                   bool remapChosen = false);

// Maps the waiting true-colour pixels onto the texture's current palette into Pixels, and sets
// Palette to that palette as it is. Raises "Stream read error" when the palette does not lie
// inside the content.
void RemapTextureImage(TPodBdfStream& content, const TPodTexture& texture, TRemapMethod method,
                       TConvertedTexture& converted);

// ConvertTextureImage, then WriteTextureBytes; with a remap method, ReadTextureImage and a
// remap of a true-colour image instead. A refusal leaves the content as it was; false as
// WriteTextureBytes.
bool ImportTexture(TPodBdfStream& content, const TPodTexture& texture, TImageFormat format,
                   TStream& image, std::optional<TRemapMethod> remap = std::nullopt);

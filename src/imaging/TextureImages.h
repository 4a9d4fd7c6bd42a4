#pragma once
// Moving one texture between the decoded content and an image file, as the window's Export
// and Import and the CLI's export and import commands do it: the texture's bytes are read
// through the stream at PalData and PixData, and written back there after an import.

#include <cstdint>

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
struct TConvertedTexture {
    TMemoryStream Pixels;
    TMemoryStream Palette; // empty for a direct-colour texture
};

// Converts the image file (read from its position) with the importer of the texture's form and
// the format. The importer's refusals ("Unsupported image file/size ...") pass unchanged.
TConvertedTexture ConvertTextureImage(const TPodTexture& texture, TImageFormat format,
                                      TStream& image);

// ConvertTextureImage, then WriteTextureBytes. A refusal leaves the content as it was; false
// as WriteTextureBytes.
bool ImportTexture(TPodBdfStream& content, const TPodTexture& texture, TImageFormat format,
                   TStream& image);

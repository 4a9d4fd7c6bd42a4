#pragma once
// Moving one texture between the decoded content and an image file, as the window's Export and
// Import, the external editor's saves and the CLI's export and import commands all do it: the
// texture's bytes are read through the stream at PalData and PixData, and written back there.
//
//   ExportTexture(content, texture, format, file);          // the whole page as an image file
//   ImportTexture(content, texture, format, image, remap);  // read, check, convert or remap, write
//
// An import that must keep the bytes it replaces (the window's undo step) reads the image with
// ReadTextureImport and writes the result itself with WriteTextureBytes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "imaging/ImageFormat.h"
#include "imaging/Palette.h"
#include "imaging/PaletteRemap.h"
#include "platform/MemoryStream.h"
#include "platform/StreamErrors.h"
#include "textures/PodTextures.h"

class TPodBdfStream;

// A texture's bytes: its pixels, and for a paletted texture the 768-byte palette its directory
// shares (empty for a direct-colour texture).
struct TTextureBytes {
    TMemoryStream Pixels;
    TMemoryStream Palette;

    bool operator==(const TTextureBytes& other) const;
};

// Copies the texture's pixel bytes (and, for a paletted texture, its 768 palette bytes) into
// pixels and palette, both at position 0. Raises "Stream read error" when they do not lie
// inside the content.
void ReadTextureBytes(TPodBdfStream& content, const TPodTexture& texture, TMemoryStream& pixels,
                      TMemoryStream& palette);
TTextureBytes ReadTextureBytes(TPodBdfStream& content, const TPodTexture& texture);

// Writes the texture as a whole image file of the format into dest.
void ExportTexture(TPodBdfStream& content, const TPodTexture& texture, TImageFormat format,
                   TStream& dest);

// Whether bytes have the texture's sizes (pixels, and the palette of a paletted texture).
bool FitsTexture(const TPodTexture& texture, const TTextureBytes& bytes);

// Writes bytes into the content in place. Returns false, changing nothing, when the sizes are
// not the texture's (the "Internal error" case); raises EStreamError when the texture's bytes
// do not lie inside the content.
bool WriteTextureBytes(TPodBdfStream& content, const TPodTexture& texture,
                       const TMemoryStream& pixels, const TMemoryStream& palette);
bool WriteTextureBytes(TPodBdfStream& content, const TPodTexture& texture,
                       const TTextureBytes& bytes);

// How a true-colour image (24 or 32-bit TGA or BMP, RGB or RGBA PNG) of a paletted texture's
// size comes in, which the paletted importers refuse as not 8-bit indexed:
// - refused as the importer refuses it (the default);
// - mapped onto the texture's palette by a method chosen before the image is read (the CLI's
//   --remap); a true-colour image of another size is then refused with the size message, the
//   one that matters;
// - mapped by the method that Ask answers once the image is read, given the refusal (the
//   window's question); no answer declines the import.
class TRemapChoice {
public:
    using TAsk = std::function<std::optional<TRemapMethod>(const std::string& refusal)>;

    TRemapChoice() = default;
    // A method chosen beforehand, or none (refused); implicit, so that a method or an optional
    // one stands for the choice.
    TRemapChoice(std::optional<TRemapMethod> method) : method_(method) {} // NOLINT
    TRemapChoice(TRemapMethod method) : method_(method) {}                // NOLINT
    static TRemapChoice Asking(TAsk ask);

    bool Offered() const { return method_.has_value() || static_cast<bool>(ask_); }
    bool ChosenBeforehand() const { return method_.has_value(); }
    // The method for an image refused as refusal; none declines.
    std::optional<TRemapMethod> Choose(const std::string& refusal) const;

private:
    std::optional<TRemapMethod> method_;
    TAsk ask_;
};

// Reads an image file (from its position) for the texture: the bytes its importer makes of it,
// or, for a true-colour image on a paletted texture, its pixels mapped onto the texture's
// current palette as remap says (the palette itself unchanged). Nothing when the user declined
// the remap. The importers' refusals ("Unsupported image file/size ...") pass unchanged; raises
// "Stream read error" when the palette does not lie inside the content.
std::optional<TTextureBytes> ReadTextureImport(TPodBdfStream& content, const TPodTexture& texture,
                                               TImageFormat format, TStream& image,
                                               const TRemapChoice& remap = {});

// The 768-byte palette of a paletted texture, as it is in the content. Raises "Stream read
// error" when it does not lie inside the content.
imaging::TPalette ReadTexturePalette(TPodBdfStream& content, const TPodTexture& texture);

// A true-colour image of width x height read in full colour for a remap, once the indexed
// importer refused it with refusal: an image that is not true colour either is refused as that
// importer refused it, and so is a true-colour image of another size or a damaged one, unless
// the remap was chosen beforehand, when the true-colour reader's message (the size) is the one
// that matters. Pixels of blue, green, red, the top row first.
TMemoryStream ReadImageForRemap(TImageFormat format, TStream& image, int32_t width, int32_t height,
                                const EUnsupportedImageFile& refusal, bool chosenBeforehand);

// ReadTextureImport, then WriteTextureBytes. False when nothing was written: the remap was
// declined, or the converted sizes are not the texture's. A refusal leaves the content as it
// was.
bool ImportTexture(TPodBdfStream& content, const TPodTexture& texture, TImageFormat format,
                   TStream& image, const TRemapChoice& remap = {});

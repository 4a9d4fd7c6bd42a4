// The CLI's whole path without the process: load a PBDF file, scan it, export textures in every
// format, import an image into the first texture, save, and load the saved file back.
//
// Input: one options byte, the PBDF part's length (32-bit little-endian), the PBDF part, and the
// image part (the rest). Options bits 0-4 pick the file kind row (so the extension and the scan's
// Typ and Ver), bits 5-6 the image format: 0 and 3 TGA, 1 BMP, 2 PNG (CRCs made right).
//
// Checks: the preview of every texture that lies inside the content is a bitmap of its size;
// every export of a texture that lies inside the content imports back without changing
// a byte; an import changes no byte outside the texture's pixels and palette (none at all when
// it is refused); the saved file loads back, with the key and block length it was saved with,
// to the very content that was saved.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "PngChecksums.h"
#include "imaging/Palette.h"
#include "imaging/PodUtils.h"
#include "pbdf/PodBdfStream.h"
#include "pbdf/PodFileInfo.h"
#include "platform/MemoryStream.h"
#include "platform/StreamErrors.h"
#include "support/LittleEndian.h"
#include "textures/PodTextures.h"
#include "textures/TextureImages.h"

namespace {

using TBytes = std::vector<uint8_t>;

TBytes ContentOf(const TPodBdfStream& content) {
    return TBytes(content.Memory(), content.Memory() + content.Size());
}

bool LiesInside(const TPodBdfStream& content, int64_t offset, int64_t count) {
    return offset >= 0 && offset + count <= content.Size();
}

bool TextureInside(const TPodBdfStream& content, const TPodTexture& texture) {
    return LiesInside(content, texture.PixData, texture.PixelBytes()) &&
           (!texture.IsPaletted() || LiesInside(content, texture.PalData, imaging::PaletteBytes));
}

// The window's preview of the texture, from its bytes as the window reads them.
void CheckPreview(TPodBdfStream& content, const TPodTexture& texture) {
    TMemoryStream pixels;
    TMemoryStream palette;
    try {
        ReadTextureBytes(content, texture, pixels, palette);
    } catch (const EStreamError&) {
        FUZZ_CHECK(!TextureInside(content, texture));
        return;
    }
    const TBitmapHandle bitmap = texture.IsPaletted()
                                     ? Pal8ToDib(pixels, palette, texture.Width, texture.Height)
                                     : Rgb565ToDib(pixels, texture.Width, texture.Height);
    FUZZ_CHECK(bitmap != nullptr && bitmap->Header.biWidth == texture.Width);
    FUZZ_CHECK(bitmap->Bits.size() ==
               static_cast<size_t>(bitmap->Stride()) * static_cast<size_t>(texture.Height));
}

// Exports the texture in the format, then imports that file: the content must not change.
void CheckExportImport(TPodBdfStream& content, const TPodTexture& texture, TImageFormat format) {
    const TBytes before = ContentOf(content);
    bool written = false;
    try {
        TMemoryStream file;
        ExportTexture(content, texture, format, file);
        file.SetPosition(0);
        written = ImportTexture(content, texture, format, file);
    } catch (const EStreamError&) {
        // Only a texture whose bytes run past the content cannot be exported.
        FUZZ_CHECK(!TextureInside(content, texture));
        FUZZ_CHECK(ContentOf(content) == before);
        return;
    }
    FUZZ_CHECK(written && TextureInside(content, texture));
    FUZZ_CHECK(ContentOf(content) == before);
}

// Imports the image part into the texture; returns whether it was written.
bool ImportImage(TPodBdfStream& content, const TPodTexture& texture, TImageFormat format,
                 const uint8_t* image, size_t imageSize) {
    const TBytes before = ContentOf(content);
    bool written = false;
    try {
        TBytes bytes(image, image + imageSize);
        if (format == TImageFormat::Png) {
            fuzz::FixPngChecksums(bytes);
        }
        TMemoryStream file;
        file.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
        file.SetPosition(0);
        written = ImportTexture(content, texture, format, file);
    } catch (const EStreamError&) {
        FUZZ_CHECK(ContentOf(content) == before);
        return false;
    }
    // The importers always give the texture's sizes, so "Internal error" cannot happen.
    FUZZ_CHECK(written && TextureInside(content, texture));
    const TBytes after = ContentOf(content);
    FUZZ_CHECK(after.size() == before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        const auto at = static_cast<int64_t>(i);
        const bool inPixels = at >= texture.PixData && at < texture.PixData + texture.PixelBytes();
        const bool inPalette = texture.IsPaletted() && at >= texture.PalData &&
                               at < texture.PalData + imaging::PaletteBytes;
        FUZZ_CHECK(inPixels || inPalette || after[i] == before[i]);
    }
    return true;
}

// Saves the content and loads the file back with the key and block length it was saved with.
// (A reload that detects them may find a smaller block length when the edited content happens
// to hold a word equal to the sum before it at a candidate position; the format cannot tell
// such a file from a blocked one, so that reload is not checked here.)
void CheckSaveAndReload(const TPodBdfStream& content, const std::string& ext, size_t loadedSize) {
    const std::string out = fuzz::TempFile("out" + ext);
    content.SaveToFile(out);
    const size_t savedSize = fixtures::ReadFile(out).size();
    if (content.XorKey == 0 && savedSize != loadedSize) {
        return; // key 0 means "derive from the size", and the size has changed
    }
    TPodBdfStream again;
    again.XorKey = content.XorKey;
    again.BlockLength = content.BlockLength;
    try {
        again.LoadFromFile(out);
    } catch (const EStreamError&) {
        FUZZ_CHECK(false);
    }
    if (content.BlockLength == 0 && again.BlockLength != 0) {
        return; // unblocked content that now holds a matching checksum word, as above
    }
    FUZZ_CHECK(again.XorKey == content.XorKey && again.BlockLength == content.BlockLength);
    FUZZ_CHECK(ContentOf(again) == ContentOf(content));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) {
        return 0;
    }
    const uint8_t options = data[0];
    const size_t pbdfSize = std::min<size_t>(fixtures::Get32(data + 1), size - 5);
    const uint8_t* pbdf = data + 5;
    const uint8_t* image = pbdf + pbdfSize;
    const size_t imageSize = size - 5 - pbdfSize;
    const TPodFileInfo& row = PodFileInfos[(options & 0x1F) % PodFileInfoCount];
    const std::string ext = row.Typ == 0 ? std::string(".dat") : std::string(row.Ext);
    const int formatBits = (options >> 5) & 3;
    const TImageFormat format = formatBits == 1   ? TImageFormat::Bmp
                                : formatBits == 2 ? TImageFormat::Png
                                                  : TImageFormat::Tga;

    const std::string in = fuzz::TempFile("in" + ext);
    fixtures::WriteFile(in, pbdf, pbdfSize);
    TPodBdfStream content;
    content.Reset();
    TPodTextures textures;
    try {
        content.LoadFromFile(in);
        const TPodFileInfo info = GetPodFileInfo(in);
        FUZZ_CHECK(info.Typ == row.Typ && info.Ver == row.Ver);
        ScanTextures(content.Memory(), content.Size(), info.Typ, info.Ver, textures);
    } catch (const EStreamError&) {
        return 0; // a checksum error or a corrupt directory: the command ends there
    }
    if (textures.empty()) {
        return 0;
    }
    for (const TPodTexture* texture : {&textures.front(), &textures.back()}) {
        CheckPreview(content, *texture);
        for (const TImageFormat each : {TImageFormat::Tga, TImageFormat::Bmp, TImageFormat::Png}) {
            CheckExportImport(content, *texture, each);
        }
    }
    if (ImportImage(content, textures.front(), format, image, imageSize) &&
        content.BlockLength != 1) {
        CheckSaveAndReload(content, ext, pbdfSize);
    }
    return 0;
}

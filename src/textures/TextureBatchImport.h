#pragma once
// TTextureBatchImport: edited images of many textures into the decoded content as one step,
// all or nothing, as importing a folder of exported images needs it:
//
//   TTextureBatchImport batch(content, textures);
//   for each image:  batch.Add(i, name, bytes);   // bytes: ReadTextureImport of the image
//   batch.Write();   // once every image has passed; a refusal above has written nothing
//
// An image whose bytes equal the texture's current bytes counts as unchanged and is not
// written. The textures of a paletted directory share one palette: an image that brings another
// palette changes it for all of them, whatever the order of the images (the unchanged palette
// of a sibling's image does not undo it), and two images that bring different new palettes for
// one shared palette are refused.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/MemoryStream.h"
#include "textures/PodTextures.h"
#include "textures/TextureImages.h"

class TPodBdfStream;

class TTextureBatchImport {
public:
    // Both must outlive the batch; nothing is read before Add.
    TTextureBatchImport(TPodBdfStream& content, const TPodTextures& textures);

    // Takes the converted image of texture index (at most one a texture); imageName names the
    // image in errors. Raises EReadError when the texture's bytes do not lie inside the content,
    // "Internal error" when the converted sizes are not the texture's, and an error naming both
    // images when this one and an earlier one bring different new palettes for one shared
    // palette. A raised error leaves the batch as it was.
    void Add(size_t index, const std::string& imageName, TTextureBytes converted);

    // Writes every changed texture into the content in place.
    void Write();
    // Calls change with each changed texture's index and the bytes Write writes for it (the
    // pixels, and the palette its directory gets), in the order they were added: for a caller
    // that writes each texture as a step of its own.
    void ForEachChange(const std::function<void(size_t index, const TMemoryStream& pixels,
                                                const TMemoryStream& palette)>& change) const;

    size_t Changed() const { return changed_.size(); }
    size_t Unchanged() const { return unchanged_; }

private:
    struct TChange {
        size_t Index;
        TTextureBytes Bytes;
    };
    struct TPaletteChange {
        int32_t PalData;
        std::string ImageName; // the first image that brought it
        TMemoryStream Palette;
    };
    const TPaletteChange* PaletteChangeAt(int32_t palData) const;

    TPodBdfStream& content_;
    const TPodTextures& textures_;
    std::vector<TChange> changed_;
    std::vector<TPaletteChange> paletteChanges_;
    size_t unchanged_ = 0;
    // The current bytes of the texture being added, kept to compare with; reused.
    TMemoryStream currentPixels_;
    TMemoryStream currentPalette_;
};

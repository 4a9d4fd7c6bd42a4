/*
 * Compares each converted image with the bytes its texture has now and keeps the differences in
 * two lists, one of changed textures and one of new palettes keyed by PalData. Add only reads the
 * content. ForEachChange joins the lists when it is called, and Write stores what it delivers, so
 * every Add has to come first.
 */
#include "textures/TextureBatchImport.h"

#include <algorithm>

#include "imaging/Palette.h"
#include "pbdf/PodBdfStream.h"
#include "platform/StreamErrors.h"

TTextureBatchImport::TTextureBatchImport(TPodBdfStream& content, const TPodTextures& textures)
    : content_(content), textures_(textures) {}

const TTextureBatchImport::TPaletteChange*
TTextureBatchImport::PaletteChangeAt(int32_t palData) const {
    // Add appends only when this search finds nothing, so a PalData has at most one entry. The
    // pointer holds until the next append.
    const auto it = std::find_if(paletteChanges_.begin(), paletteChanges_.end(),
                                 [&](const TPaletteChange& c) { return c.PalData == palData; });
    return it == paletteChanges_.end() ? nullptr : &*it;
}

void TTextureBatchImport::Add(size_t index, const std::string& imageName, TTextureBytes converted) {
    const TPodTexture& texture = textures_.at(index);
    ReadTextureBytes(content_, texture, currentPixels_, currentPalette_);
    const bool paletted = texture.IsPaletted();
    if (converted.Pixels.Size() != currentPixels_.Size() ||
        converted.Palette.Size() != (paletted ? imaging::PaletteBytes : 0)) {
        throw EStreamError("Internal error");
    }
    const bool samePixels = SameBytes(converted.Pixels, currentPixels_);
    // A texture without a palette counts as having the same one, so its PalData never enters
    // paletteChanges_.
    const bool samePalette = !paletted || SameBytes(converted.Palette, currentPalette_);
    if (!samePalette) {
        if (const TPaletteChange* earlier = PaletteChangeAt(texture.PalData)) {
            if (!SameBytes(earlier->Palette, converted.Palette)) {
                throw EStreamError::NamingFile(
                    "Different new palettes for textures that share one palette: " +
                        earlier->ImageName + " and " + imageName,
                    imageName);
            }
        } else {
            // The palette is copied because converted is moved into changed_ below. That entry
            // always follows, so a recorded palette has at least one changed texture to carry it.
            paletteChanges_.push_back({texture.PalData, imageName, converted.Palette});
        }
    }
    if (samePixels && samePalette) {
        ++unchanged_;
        return;
    }
    changed_.push_back({index, std::move(converted)});
}

void TTextureBatchImport::ForEachChange(
    const std::function<void(size_t index, const TMemoryStream& pixels,
                             const TMemoryStream& palette)>& change) const {
    for (const TChange& each : changed_) {
        // Add took this index through at(), so it needs no second range check.
        const TPodTexture& texture = textures_[each.Index];
        const TPaletteChange* shared =
            texture.IsPaletted() ? PaletteChangeAt(texture.PalData) : nullptr;
        change(each.Index, each.Bytes.Pixels,
               shared != nullptr ? shared->Palette : each.Bytes.Palette);
    }
}

void TTextureBatchImport::Write() {
    ForEachChange([this](size_t index, const TMemoryStream& pixels, const TMemoryStream& palette) {
        if (!WriteTextureBytes(content_, textures_[index], pixels, palette)) {
            throw EStreamError("Internal error"); // sizes were checked in Add
        }
    });
}

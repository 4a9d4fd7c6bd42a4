#pragma once
// TRegionBatchImport: edited images of many rectangles' regions into the decoded content as one
// step, all or nothing, as importing a folder of exported regions needs it:
//
//   TRegionBatchImport batch(content, textures);
//   for each image:  batch.Add(t, region, name, pixels);   // pixels: ReadRegionPixels
//   batch.Write();   // once every image has passed; a refusal above has written nothing
//
// Regions may overlap, and each image holds the pixels of the others' regions as they were
// exported. So only the pixels an image changes (that differ from the page as it is) count: an
// image that keeps a pixel another one changes lets that change stand, and two images that
// change one pixel to different values are refused, naming both. Palettes never change.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/MemoryStream.h"
#include "textures/PodTextures.h"
#include "textures/TextureImages.h"
#include "textures/TextureRegion.h"

class TPodBdfStream;

class TRegionBatchImport {
public:
    // Both must outlive the batch; nothing is read before Add.
    TRegionBatchImport(TPodBdfStream& content, const TPodTextures& textures);

    // Takes the new pixels of the region of texture index (region rows, as ReadRegionPixels
    // gives them); imageName names the image in errors. Raises EReadError when the texture's
    // bytes do not lie inside the content, "Internal error" when the sizes are not the
    // region's, and an error naming both images when this one changes a pixel that an earlier
    // one changed to another value. A raised error leaves the batch as it was.
    void Add(size_t index, const TTextureRegion& region, const std::string& imageName,
             const TMemoryStream& pixels);

    // Writes every changed texture into the content in place.
    void Write();

    // The images that change at least one pixel, and those that change none.
    size_t Changed() const { return changed_; }
    size_t Unchanged() const { return unchanged_; }

private:
    struct TPage {
        size_t Index;
        TTextureBytes Original;         // as in the content
        TMemoryStream Merged;           // with the changes taken so far
        std::vector<int32_t> ChangedBy; // per pixel: the first image that changed it, or -1
        bool Changed;
    };
    TPage& PageOf(size_t index);

    TPodBdfStream& content_;
    const TPodTextures& textures_;
    std::vector<TPage> pages_;
    std::vector<std::string> imageNames_; // of the images that changed pixels
    size_t changed_ = 0;
    size_t unchanged_ = 0;
};

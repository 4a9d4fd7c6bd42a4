/*
 * Add compares an image with the page as first read from the content and collects its changes in a
 * copy, so the content stays untouched until Write. PageOf reads a page once, on first use, and
 * later images of that texture share it. ChangedBy ties each changed pixel to an entry of
 * imageNames_, which is how a conflict can name the earlier image.
 */
#include "textures/RegionBatchImport.h"

#include <algorithm>
#include <cstring>

#include "platform/StreamErrors.h"

TRegionBatchImport::TRegionBatchImport(TPodBdfStream& content, const TPodTextures& textures)
    : content_(content), textures_(textures) {}

// The reference points into pages_ and holds only until the next call adds a page. The bytes are
// read before anything is appended, so a failed read adds no page.
TRegionBatchImport::TPage& TRegionBatchImport::PageOf(size_t index) {
    const auto it = std::find_if(pages_.begin(), pages_.end(),
                                 [&](const TPage& page) { return page.Index == index; });
    if (it != pages_.end()) {
        return *it;
    }
    const TPodTexture& texture = textures_.at(index);
    TPage page{index, ReadTextureBytes(content_, texture), {}, {}, false};
    page.Merged = page.Original.Pixels;
    page.ChangedBy.assign(static_cast<size_t>(texture.Width) * texture.Height, -1);
    pages_.push_back(std::move(page));
    return pages_.back();
}

void TRegionBatchImport::Add(size_t index, const TTextureRegion& region,
                             const std::string& imageName, const TMemoryStream& pixels) {
    const TPodTexture& texture = textures_.at(index);
    const size_t pixel = texture.IsPaletted() ? 1 : 2;
    if (region.Empty() || region.Left < 0 || region.Top < 0 ||
        region.Left + region.Width > texture.Width || region.Top + region.Height > texture.Height ||
        pixels.Size() !=
            static_cast<int64_t>(region.Width) * region.Height * static_cast<int64_t>(pixel)) {
        throw EStreamError("Internal error");
    }
    TPage& page = PageOf(index);
    const auto width = static_cast<size_t>(texture.Width);
    const auto image = static_cast<int32_t>(imageNames_.size());
    // The pixels this image changes; each is checked against an earlier change first, so that
    // a refusal leaves the batch as it was.
    std::vector<size_t> changes;
    for (int32_t y = 0; y < region.Height; ++y) {
        for (int32_t x = 0; x < region.Width; ++x) {
            const size_t at = (static_cast<size_t>(region.Top + y)) * width +
                              static_cast<size_t>(region.Left + x);
            const uint8_t* mine =
                pixels.Memory() + (static_cast<size_t>(y) * region.Width + x) * pixel;
            // The test is against Original, not Merged: a pixel left as exported is no change,
            // even where an earlier image has already changed it.
            if (std::memcmp(mine, page.Original.Pixels.Memory() + at * pixel, pixel) == 0) {
                continue;
            }
            const int32_t earlier = page.ChangedBy[at];
            // Two images may change the same pixel as long as they give it the same value.
            if (earlier >= 0 && std::memcmp(mine, page.Merged.Memory() + at * pixel, pixel) != 0) {
                throw EStreamError::NamingFile(
                    "Two images change pixel " + std::to_string(region.Left + x) + "," +
                        std::to_string(region.Top + y) + " of texture " + std::to_string(index) +
                        " differently: " + imageNames_[static_cast<size_t>(earlier)] + " and " +
                        imageName,
                    imageName);
            }
            changes.push_back(at);
        }
    }
    // Such an image gets no entry in imageNames_, so the number taken for it above goes to the
    // next image that does change something.
    if (changes.empty()) {
        ++unchanged_;
        return;
    }
    // Turns the page position back into a place in the region. With width 128, Left 40 and Top 2,
    // position 300 is column 44 of row 2, so x is 4 and y is 0.
    for (const size_t at : changes) {
        const size_t x = at % width - static_cast<size_t>(region.Left);
        const size_t y = at / width - static_cast<size_t>(region.Top);
        std::memcpy(page.Merged.Memory() + at * pixel,
                    pixels.Memory() + (y * static_cast<size_t>(region.Width) + x) * pixel, pixel);
        if (page.ChangedBy[at] < 0) {
            page.ChangedBy[at] = image;
        }
    }
    page.Changed = true;
    imageNames_.push_back(imageName);
    ++changed_;
}

void TRegionBatchImport::Write() {
    for (const TPage& page : pages_) {
        // Pages that were read but never changed are skipped. The palette passed is the one read
        // with the page.
        if (page.Changed && !WriteTextureBytes(content_, textures_[page.Index], page.Merged,
                                               page.Original.Palette)) {
            throw EStreamError("Internal error"); // sizes were checked in Add
        }
    }
}

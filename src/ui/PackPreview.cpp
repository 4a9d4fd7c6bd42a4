/*
 * Checks a mod pack against a game folder, then makes a pair of small pictures for each of its
 * first entries. The check comes first because its result, matched to the pack's entries by index,
 * tells which game file each entry's current texture is read from. Both pictures of a pair go
 * through the same conversion from raw texture bytes to a scaled image, and one that fails stays
 * null without stopping the others.
 */
#include "ui/PackPreview.h"

#include <algorithm>

#include "imaging/PodUtils.h"
#include "mods/ModPacks.h"
#include "textures/PodFile.h"
#include "ui/DibImage.h"

QImage TexturePicture(TTextureBytes bytes, int32_t width, int32_t height) {
    // Both streams are read from their start, wherever the caller left them. Palette bytes, when
    // there are any, make the pixels 8-bit indexes; with none they are taken as RGB565.
    bytes.Pixels.SetPosition(0);
    bytes.Palette.SetPosition(0);
    const TBitmapHandle dib = bytes.Palette.Size() > 0
                                  ? Pal8ToDib(bytes.Pixels, bytes.Palette, width, height)
                                  : Rgb565ToDib(bytes.Pixels, width, height);
    if (dib == nullptr) {
        return {};
    }
    const QImage image = DibImage(*dib);
    if (image.isNull()) {
        return {};
    }
    // Fitted by the longer side: 256 by 128 becomes 96 by 48, and a texture smaller than the
    // square is enlarged.
    return image.scaled(PackPictureSide, PackPictureSide, Qt::KeepAspectRatio,
                        Qt::SmoothTransformation);
}

TPackPreview MakePackPreview(const TPackArchive& pack, const std::string& gameDir,
                             const TPackProgress& progress) {
    TPackPreview preview;
    preview.Check = CheckModPack(pack, gameDir, progress);
    const std::vector<TPackEntry>& entries = pack.Manifest().Entries;
    const size_t count = std::min(entries.size(), MaxPackPictures);
    preview.Current.resize(count);
    preview.New.resize(count);
    // The data file read last: a pack's entries come file by file, so each is read once.
    TPodFile file;
    std::string filePath;
    bool fileRead = false;
    for (size_t i = 0; i < count; ++i) {
        // Outside the try blocks below, so that a cancel raised here ends the whole preview.
        ReportProgress(progress, "Pictures", i, count);
        const TPackEntry& entry = entries[i];
        const TEntryCheck& check = preview.Check.Entries[i];
        // A picture that cannot be made is left out; the check says why.
        try {
            preview.New[i] =
                TexturePicture(pack.EntryBytes(i), entry.Signature.Width, entry.Signature.Height);
        } catch (const EStreamError&) {
        }
        if (check.FilePath.empty()) {
            continue;
        }
        if (check.FilePath != filePath) {
            // Set before the open, so that a file that fails to open is not tried again for the
            // entries that follow it.
            filePath = check.FilePath;
            try {
                OpenPodFile(filePath, file);
                fileRead = true;
            } catch (const EStreamError&) {
                fileRead = false;
            }
        }
        // The index comes from the pack but the list from the game's file, which may hold fewer
        // textures.
        if (!fileRead || entry.Texture >= file.Textures.size()) {
            continue;
        }
        try {
            const TPodTexture& texture = file.Textures[entry.Texture];
            preview.Current[i] = TexturePicture(ReadTextureBytes(file.Stream, texture),
                                                texture.Width, texture.Height);
        } catch (const EStreamError&) {
        }
    }
    ReportProgress(progress, "Pictures", count, count);
    return preview;
}

/*
 * Runs the export and import of a folder of images, one texture at a time in index order. Export
 * builds each image in memory and then saves it. Import finds, reads and adds each image to the
 * caller's batch, but leaves the writing to the caller. Both ask the Progress hook before each
 * texture and hand their steps to the other hooks, and the last two functions word the outcome of
 * an import.
 */
#include "textures/TextureFolderBatch.h"

#include <utility>

#include "pbdf/PodBdfStream.h"
#include "platform/FileUtils.h"
#include "platform/MemoryStream.h"
#include "platform/SafeFileWriter.h"
#include "platform/StreamErrors.h"
#include "textures/TextureOverlaps.h"

namespace {

// The hook receives the step instead of being told about it, so it can surround the step with its
// own handling; the step runs only if the hook calls it.
void RunForTexture(const TFolderBatchHooks& hooks, size_t index,
                   const std::function<void()>& step) {
    if (hooks.OnTexture) {
        hooks.OnTexture(index, step);
    } else {
        step();
    }
}

void RunForFile(const TFolderBatchHooks& hooks, const std::string& path,
                const std::function<void()>& step) {
    if (hooks.OnFile) {
        hooks.OnFile(path, step);
    } else {
        step();
    }
}

// Without a Progress hook the loop runs to its end. The index is that of the texture about to
// start, so three textures report 0, 1 and 2 of 3, never 3 of 3.
bool GoesOn(const TFolderBatchHooks& hooks, size_t index, size_t count) {
    return !hooks.Progress || hooks.Progress(index, count);
}

} // namespace

// A stop takes effect between textures, and images saved before it stay in the folder. Since an
// image is complete in memory before its file step begins, an error while it is built leaves its
// target file untouched.
TFolderBatchEnd ExportTextureFolder(TPodBdfStream& content, const TPodTextures& textures,
                                    const std::string& podFile, const std::string& folder,
                                    TImageFormat format, const TFolderBatchHooks& hooks,
                                    const std::function<void(const std::string& path)>& written) {
    const size_t count = textures.size();
    // Every image is flushed as it is written, the folder once at the end.
    TFolderFlushBatch flushFolderOnce;
    // One stream serves all textures, so it has to be cleared before each export.
    TMemoryStream image;
    for (size_t i = 0; i < count; ++i) {
        if (!GoesOn(hooks, i, count)) {
            return TFolderBatchEnd::Stopped;
        }
        const std::string target = TextureImagePath(folder, podFile, i, format);
        image.Clear();
        RunForTexture(hooks, i, [&] { ExportTexture(content, textures[i], format, image); });
        RunForFile(hooks, target, [&] {
            // This has to come before the save, which would otherwise replace the file that is
            // being exported. Inside the step, a refusal passes through the OnFile hook like a
            // failed save.
            RefuseWritingOverInput(target, podFile);
            image.SaveToFile(target);
        });
        if (written) {
            written(target);
        }
    }
    return TFolderBatchEnd::Done;
}

std::optional<TTextureImageFile> FindTextureImage(const std::string& folder,
                                                  const std::string& podFile, size_t index,
                                                  std::optional<TImageFormat> format,
                                                  const std::string& advice) {
    std::vector<TTextureImageFile> found = FindTextureImages(folder, podFile, index, format);
    if (found.empty()) {
        return std::nullopt;
    }
    if (found.size() > 1) {
        std::string names = found[0].Path;
        // The last path is joined with "and", the others with commas: with three paths, k = 1
        // gives ", " and k = 2 gives " and ", hence "a, b and c".
        for (size_t k = 1; k < found.size(); ++k) {
            names += (k + 1 < found.size() ? ", " : " and ") + found[k].Path;
        }
        throw EStreamError(std::to_string(found.size()) + " images for texture " +
                           std::to_string(index) + ": " + names + " (" + advice + ")");
    }
    return std::move(found.front());
}

// When this returns early, the batch still holds the images added so far and WithoutImage counts
// only the textures reached, so the caller has to look at End before it writes the batch.
TFolderImport CollectTextureFolder(TTextureBatchImport& batch, TPodBdfStream& content,
                                   const TPodTextures& textures, const std::string& podFile,
                                   const std::string& folder, std::optional<TImageFormat> format,
                                   const TReadFolderImage& read, const TFolderBatchHooks& hooks) {
    TFolderImport result;
    const size_t count = textures.size();
    for (size_t i = 0; i < count; ++i) {
        if (!GoesOn(hooks, i, count)) {
            result.End = TFolderBatchEnd::Stopped;
            return result;
        }
        const std::optional<TTextureImageFile> image =
            FindTextureImage(folder, podFile, i, format, hooks.SeveralImagesAdvice);
        if (!image) {
            ++result.WithoutImage;
            continue;
        }
        std::optional<TTextureBytes> converted = read(i, *image);
        // An empty result from read ends the whole import, unlike a missing image, which only
        // skips its texture.
        if (!converted) {
            result.End = TFolderBatchEnd::Declined;
            return result;
        }
        RunForTexture(hooks, i, [&] {
            // Add returns nothing, so a grown count of changes is the sign that this image differs
            // from its texture.
            const size_t changedBefore = batch.Changed();
            batch.Add(i, image->Path, std::move(*converted));
            // Only an image that changes the texture writes through another.
            if (batch.Changed() != changedBefore) {
                RefuseImportThroughAnother(textures, i, content.Size());
            }
        });
    }
    return result;
}

// Gives the message for an import that found no image at all, or nullopt when at least one texture
// had one. The zero count is handled first because textureCount - 1 below would wrap around. With
// 3 textures, 2 without an image give nullopt, while 3 give a message that ends with "INDEX from 0
// to 2".
std::optional<std::string> NothingToImport(const std::string& podFile, const std::string& folder,
                                           std::optional<TImageFormat> format, size_t textureCount,
                                           size_t withoutImage) {
    const std::string name = ExtractFileName(podFile);
    if (textureCount == 0) {
        return "nothing to import: " + name + " has no textures";
    }
    if (withoutImage < textureCount) {
        return std::nullopt;
    }
    const std::string ext =
        format ? std::string(".") + ImageFormatExtension(*format) : ".tga, .bmp or .png";
    return "nothing to import: no image in " + folder + " is named for a texture of " + name +
           " (looked for " + name + ".INDEX" + ext + ", INDEX from 0 to " +
           std::to_string(textureCount - 1) + ")";
}

std::string FolderImportCounts(size_t imported, size_t unchanged, size_t withoutImage) {
    return std::to_string(imported) + " imported, " + std::to_string(unchanged) + " unchanged, " +
           std::to_string(withoutImage) + " without an image";
}

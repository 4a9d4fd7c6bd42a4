#pragma once
// Export all and import all: every texture of a PBDF file to and from a folder of image files
// named NAME.i.EXT (TextureImageFiles.h). The command line and the window run the same loops;
// each caller names the files and textures in its errors its own way (the hooks), shows the
// progress and may stop between two textures.
//
//   ExportTextureFolder(content, textures, "/games/pod/city.bl4", "out", TImageFormat::Tga,
//                       hooks, [](const std::string& written) { ... });
//
//   TTextureBatchImport batch(content, textures);
//   TFolderImport found = CollectTextureFolder(batch, textures, podFile, folder, {}, read, hooks);
//   if (auto refusal = NothingToImport(podFile, folder, {}, textures.size(), found.WithoutImage))
//       ...;                      // no texture has an image there
//   batch.Write();                // or one step a change: batch.ForEachChange(...)

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "textures/PodTextures.h"
#include "textures/TextureBatchImport.h"
#include "textures/TextureImageFiles.h"
#include "textures/TextureImages.h"

class TPodBdfStream;

struct TFolderBatchHooks {
    // Runs step, which concerns texture index; the caller may name the texture in its errors.
    // Null: runs it as it is.
    std::function<void(size_t index, const std::function<void()>& step)> OnTexture;
    // Runs step, which concerns the file at path. Null: runs it as it is.
    std::function<void(const std::string& path, const std::function<void()>& step)> OnFile;
    // Before texture index of count: false stops the batch there. Null: it goes on.
    std::function<bool(size_t index, size_t count)> Progress;
    // What the user can do when a texture has several images, after the error that names them.
    std::string SeveralImagesAdvice = "keep one";
};

// How a batch ended.
enum class TFolderBatchEnd {
    Done,     // every texture was handled
    Stopped,  // Progress stopped it
    Declined, // the image reader declined an image (the user declined a remap)
};

// Writes texture i of textures as folder/NAME.i.EXT, NAME the name of podFile (the PBDF file's
// path, never written over), each file flushed as it is written and the folder once at the end;
// written is told each file's path once it is written. How it ended.
TFolderBatchEnd ExportTextureFolder(TPodBdfStream& content, const TPodTextures& textures,
                                    const std::string& podFile, const std::string& folder,
                                    TImageFormat format, const TFolderBatchHooks& hooks,
                                    const std::function<void(const std::string& path)>& written);

// The image file of texture index in folder, of format alone when one is given, or none. Raises
// an error naming them all, then advice, when there are several.
std::optional<TTextureImageFile> FindTextureImage(const std::string& folder,
                                                  const std::string& podFile, size_t index,
                                                  std::optional<TImageFormat> format,
                                                  const std::string& advice);

// Reads the image file of texture index as that texture's bytes (ReadTextureImport); none: the
// reader declined it, which stops the batch.
using TReadFolderImage =
    std::function<std::optional<TTextureBytes>(size_t index, const TTextureImageFile& image)>;

struct TFolderImport {
    TFolderBatchEnd End = TFolderBatchEnd::Done;
    size_t WithoutImage = 0; // textures with no image in the folder
};

// Adds the image of each texture found in folder to batch, in index order: read by read, then
// refused when it would change a texture whose bytes lie over another's (OnTexture names it).
// Raises the first refusal; the content is not written.
TFolderImport CollectTextureFolder(TTextureBatchImport& batch, TPodBdfStream& content,
                                   const TPodTextures& textures, const std::string& podFile,
                                   const std::string& folder, std::optional<TImageFormat> format,
                                   const TReadFolderImage& read, const TFolderBatchHooks& hooks);

// Why there is nothing to import when no texture has an image in the folder, or the file has
// none: "nothing to import: ..."; none when there is something.
std::optional<std::string> NothingToImport(const std::string& podFile, const std::string& folder,
                                           std::optional<TImageFormat> format, size_t textureCount,
                                           size_t withoutImage);

// "3 imported, 290 unchanged, 7 without an image"
std::string FolderImportCounts(size_t imported, size_t unchanged, size_t withoutImage);

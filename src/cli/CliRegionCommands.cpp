/*
 * Moves the pixels of single rectangles between a texture file and image files, one at a time or a
 * whole file's worth with a manifest. Each command opens the file into a TPodFile, whose stream
 * and texture list the later steps share, and settles the regions before touching pixels. Exports
 * build each image in memory and then save it. Imports read and check their images first, then
 * change the stream in memory, and save it once at the end.
 */
#include "cli/CliRegionCommands.h"

#include <filesystem>
#include <ostream>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/CliCommandSupport.h"
#include "cli/CliErrors.h"
#include "imaging/ImageFormat.h"
#include "platform/FileUtils.h"
#include "platform/SafeFileWriter.h"
#include "platform/StreamErrors.h"
#include "platform/TextUtils.h"
#include "textures/RegionBatchImport.h"
#include "textures/RegionManifest.h"
#include "textures/TextureRegions.h"

namespace {
// How errors name a rectangle of the file: "city.bl4, texture 0, rectangle 2 "hub.tga"".
std::string RectangleOfFile(const TPodFile& opened, size_t texture, size_t rect) {
    // The name is stored as Latin-1 bytes, so it is converted for display. Both indices must
    // already be valid, as nothing is checked here.
    return TextureOfFile(opened.Name, texture) + ", rectangle " + std::to_string(rect) + " \"" +
           Latin1DisplayText(opened.Textures[texture].Rects[rect].NameText()) + "\"";
}

// The rectangle the user chose of texture index, and its region, which must cover pixels.
struct TChosenRegion {
    // Both indices are kept beside the region because later error messages name the rectangle
    // through RectangleOfFile.
    size_t Texture;
    size_t Rect;
    TTextureRegion Region;
};
TChosenRegion ChooseRegion(const TPodFile& opened, long long index, const std::string& rect) {
    // The order matters: the texture index is checked before it is used, the rectangle is then
    // looked up in that texture, and only a found one may be named in the error of the region
    // check.
    const size_t t = CheckedIndex(opened, index);
    const TPodTexture& texture = opened.Textures[t];
    const size_t r =
        Concerning(TextureOfFile(opened.Name, t), [&] { return FindRectangle(texture, rect); });
    const TTextureRegion region = RectangleRegion(texture, texture.Rects[r]);
    Concerning(RectangleOfFile(opened, t, r), [&] { CheckRegion(texture, region); });
    return {t, r, region};
}

// What read gives (the image source, read as format, for the region of texture): a remap
// chosen beforehand is never declined; without one, a true-colour image for a paletted page is
// refused saying how it would come in.
template <class TRead>
auto ReadRegionSayingRemap(const TPodTexture& texture, const TTextureRegion& region,
                           TImageFormat format, TStream& source,
                           const std::optional<TRemapMethod>& method, const TRead& read) {
    // The result type follows read, so one helper serves both the region's pixels alone and the
    // bytes for a whole texture.
    return ReadSayingRemap(texture.IsPaletted(), method.has_value(), format, source, region.Width,
                           region.Height, [&] {
                               auto result = read();
                               // An empty result means the read was declined. It is turned into an
                               // error here because the dereference below needs a value, and
                               // callers get that value directly.
                               if (!result) {
                                   throw EStreamError("Internal error");
                               }
                               return std::move(*result);
                           });
}

// The region's new pixels from the image file.
TMemoryStream ReadRegionImage(TPodFile& opened, size_t texture, const TTextureRegion& region,
                              TImageFormat format, const std::string& path,
                              const std::string& remap) {
    // Loading, the choice of remap and the conversion all run under the image's path, so an error
    // from any of them can name that file among the many of a batch.
    return Concerning(path, [&] {
        TMemoryStream source;
        LoadImageFile(path, source);
        const TPodTexture& page = opened.Textures[texture];
        const std::optional<TRemapMethod> method = RemapMethod(remap);
        return ReadRegionSayingRemap(page, region, format, source, method, [&] {
            return ReadRegionPixels(opened.Stream, page, region, format, source, method);
        });
    });
}
} // namespace

void ExportRegionCommand(const std::string& file, long long index, const std::string& rect,
                         const std::string& target, const std::string& format) {
    // Settled before the file is opened, so an unusable format is refused without reading
    // anything.
    const TImageFormat chosen = ChooseFormat(format, target);
    TPodFile opened;
    Open(file, opened, true);
    const TChosenRegion chosenRegion = ChooseRegion(opened, index, rect);
    // The image is completed in memory first; a conversion that fails never reaches SaveImage and
    // so leaves no half-written target.
    TMemoryStream image;
    Concerning(RectangleOfFile(opened, chosenRegion.Texture, chosenRegion.Rect), [&] {
        ExportRegion(opened.Stream, opened.Textures[chosenRegion.Texture], chosenRegion.Region,
                     chosen, image);
    });
    SaveImage(image, target, file);
}

void ImportRegionCommand(const std::string& file, long long index, const std::string& rect,
                         const std::string& image, const std::string& format,
                         const std::string& output, const std::string& remap) {
    // The image's own bytes tell its format unless --format forces one.
    const std::optional<TImageFormat> chosen =
        format.empty() ? std::nullopt : std::optional(ChooseFormat(format, image));
    TPodFile opened;
    Open(file, opened, true);
    const TChosenRegion chosenRegion = ChooseRegion(opened, index, rect);
    // Asked before the image is loaded, so a file that could not be saved is refused before any
    // conversion work.
    RefuseUnsavable(opened.Stream, file);
    const TPodTexture& texture = opened.Textures[chosenRegion.Texture];
    // Although only the region's pixels come from the image, the result is for the whole texture:
    // WriteTextureBytes below is given no region.
    const TTextureBytes page = Concerning(image, [&] {
        TMemoryStream source;
        LoadImageFile(image, source);
        const TImageFormat read = chosen.value_or(
            ImageFormatOfContent(source.Memory(), static_cast<size_t>(source.Size())));
        const std::optional<TRemapMethod> method = RemapMethod(remap);
        const TTextureRegion& region = chosenRegion.Region;
        return ReadRegionSayingRemap(texture, region, read, source, method, [&] {
            return ReadRegionImport(opened.Stream, texture, region, read, source, method);
        });
    });
    Concerning(TextureOfFile(file, chosenRegion.Texture), [&] {
        // A false return becomes an exception, so SaveTo is not reached with a texture that was
        // not written.
        if (!WriteTextureBytes(opened.Stream, texture, page)) {
            throw EStreamError("Internal error");
        }
    });
    // Without an output the opened file itself is the target.
    SaveTo(opened, output.empty() ? file : output);
}

void ExportAllRegionsCommand(const std::string& file, const std::string& folder,
                             const std::string& format, std::ostream& out, std::ostream& err) {
    // There is no single target whose extension could decide, so the format falls back to TGA, and
    // ChooseFormat gets an empty target.
    const TImageFormat chosen = format.empty() ? TImageFormat::Tga : ChooseFormat(format, "");
    TPodFile opened;
    Open(file, opened, true);
    // Made only after the file has opened, so a file that is refused leaves no new folder behind.
    MakeFolder(folder);
    std::vector<std::pair<size_t, size_t>> skipped;
    const std::vector<TRegionFile> files = PlanRegionFiles(file, opened.Textures, chosen, &skipped);
    // Skipped rectangles are warned about and not counted as failures; the export goes on with the
    // rest.
    for (const auto& [texture, rect] : skipped) {
        err << "velvane-cli: warning: " << RectangleOfFile(opened, texture, rect)
            << " covers no pixels of its texture and is not exported\n";
    }
    // Twelve regions make a count of 13, the total named if the export stops early.
    const size_t count = files.size() + 1; // and the manifest
    size_t written = 0;
    // Every file is flushed as it is written, the folder once at the end.
    TFolderFlushBatch flushFolderOnce;
    try {
        for (const TRegionFile& f : files) {
            TMemoryStream image;
            Concerning(RectangleOfFile(opened, f.Texture, f.Rect), [&] {
                ExportRegion(opened.Stream, opened.Textures[f.Texture], f.Region, f.Format, image);
            });
            const std::string target = RegionImagePath(folder, f.File);
            SaveImage(image, target, file);
            out << Utf8DisplayText(target) << '\n';
            // Counted after the save, so it holds finished files only.
            ++written;
        }
        // Last, so that a manifest is there only when every image it names is.
        const std::string manifest = RegionManifestPath(folder, file);
        const std::string text = RegionManifestText(file, opened.Textures, files);
        TMemoryStream bytes;
        bytes.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
        SaveImage(bytes, manifest, file);
        out << Utf8DisplayText(manifest) << '\n';
        ++written;
    } catch (const TCliError& e) {
        // Keeps the message of the error and adds how far the export came: a failure on the fourth
        // of 13 files says 3 of 13 were written. Those files stay in the folder.
        throw TCliError(e.what(), "export-all stopped after writing " + std::to_string(written) +
                                      " of " + std::to_string(count) + " files");
    }
}

void ImportAllRegionsCommand(const std::string& file, const std::string& folder,
                             const std::string& output, std::ostream& out,
                             const std::string& remap) {
    TPodFile opened;
    Open(file, opened, true);
    RefuseUnsavable(opened.Stream, file);
    RequireFolder(folder);
    const std::string manifest = RegionManifestPath(folder, file);
    // The manifest is read against the textures of the opened file, as its entries are used below
    // as indices into them.
    const std::vector<TRegionFile> files =
        Concerning(manifest, [&] { return ReadRegionManifest(manifest, opened.Textures); });
    // Every image is read and checked before the content changes; a refusal writes nothing.
    TRegionBatchImport batch(opened.Stream, opened.Textures);
    size_t withoutImage = 0;
    for (const TRegionFile& f : files) {
        const std::string path = RegionImagePath(folder, f.File);
        // With an error code, status does not throw. Only a path that does not exist counts as an
        // image left out; one that exists but cannot be read goes on to ReadRegionImage and stops
        // the import.
        std::error_code ec;
        if (std::filesystem::status(Utf8Path(path), ec).type() ==
            std::filesystem::file_type::not_found) {
            ++withoutImage;
            continue;
        }
        const TMemoryStream pixels =
            ReadRegionImage(opened, f.Texture, f.Region, f.Format, path, remap);
        Concerning(RectangleOfFile(opened, f.Texture, f.Rect),
                   [&] { batch.Add(f.Texture, f.Region, path, pixels); });
    }
    // With three entries, two missing images are only counted, but three are an error, since the
    // folder is then probably the wrong one. An empty manifest is let through and ends below as
    // nothing to save.
    if (!files.empty() && withoutImage == files.size()) {
        throw TCliError("nothing to import: no image of " + manifest + " is in " + folder);
    }
    const std::string target = output.empty() ? file : output;
    const std::string counts = std::to_string(batch.Changed()) + " imported, " +
                               std::to_string(batch.Unchanged()) + " unchanged, " +
                               std::to_string(withoutImage) + " without an image";
    if (batch.Changed() == 0) {
        // Nothing would change: no save, no backup, as for whole pages.
        out << counts << "; nothing to save, " << Utf8DisplayText(target) << " not written\n";
        return;
    }
    // Up to here the batch has only collected pixels. Write puts them into the opened content, so
    // it must come before SaveTo, which writes that content out.
    batch.Write();
    SaveTo(opened, target);
    out << counts << "; saved " << Utf8DisplayText(target) << '\n';
}

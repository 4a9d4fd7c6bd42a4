// Making a pack of every texture of a game folder that differs from its stock version.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "mods/ModPacks.h"
#include "mods/PackFormat.h"
#include "mods/PackGameFiles.h"
#include "mods/PackPaths.h"
#include "mods/PackTransaction.h"
#include "mods/PackWriter.h"
#include "pbdf/PodFileInfo.h"
#include "platform/FileUtils.h"
#include "textures/TextureImages.h"
#include "workspace/StockFiles.h"
#include "workspace/TextureDiff.h"

namespace fs = std::filesystem;

namespace {
// The data files of every known kind under root, by their relative paths in name order. The
// journal's folder is passed over, and links to folders are not followed.
std::vector<std::string> DataFilesUnder(const std::string& root) {
    std::vector<std::string> files;
    std::error_code ec;
    fs::recursive_directory_iterator it(Utf8Path(root), ec);
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::string name = Utf8Text(it->path().filename());
        // Matched by name at whatever depth it occurs. The call must come before the loop's
        // increment, which would otherwise step into the folder.
        if (it->is_directory(ec) && name == packs::JournalFolder) {
            it.disable_recursion_pending();
            continue;
        }
        // The regular-file test keeps out a folder that happens to be named like a data file.
        if (it->is_regular_file(ec) && GetPodFileInfo(name).Typ != 0) {
            files.push_back(Utf8Text(it->path().lexically_relative(Utf8Path(root)), true));
            // Stops at one path past the limit, 65537, which bounds the list however large the
            // folder is.
            if (files.size() > packs::MaxPackEntries) {
                break;
            }
        }
    }
    // The order of a directory walk is unspecified; sorting makes the order of entries and notes
    // depend on the names instead.
    std::sort(files.begin(), files.end());
    return files;
}

// The reason put in a note for a texture that cannot become an entry. TakeChangedTextures handles
// Changed itself and does not ask for it here.
std::string LeftOut(TTextureChange change) {
    switch (change) {
    case TTextureChange::OtherTexture:
        return "another texture than the stock file's at that index";
    case TTextureChange::OnlyInCurrent:
        return "the stock file has no texture at that index";
    case TTextureChange::OnlyInStock:
        return "the stock file has a texture at that index, the file none";
    case TTextureChange::Unreadable:
        return "its bytes do not lie inside the file";
    default:
        return "unchanged";
    }
}

// The entries of one data file that differs from its stock version.
void TakeChangedTextures(TGameFile& current, TPodFile& stock, TPackWriter& writer,
                         TCreateResult& result) {
    const TFileDiff diff = DiffPodFiles(stock, current.File);
    for (const TTextureDiff& difference : diff.Differences) {
        const auto index = static_cast<uint32_t>(difference.Index);
        const std::string name = EntryTextureName(current.Relative, index);
        // This must come before the lookups below: a texture found on one side only has no element
        // at that index in the other file's Textures.
        if (difference.Change != TTextureChange::Changed) {
            result.Notes.push_back(name + ": " + LeftOut(difference.Change) + "; left out");
            continue;
        }
        const TPodTexture& texture = current.File.Textures[difference.Index];
        const TTextureBytes now = ReadTextureBytes(current.File.Stream, texture);
        TPackEntry entry;
        entry.File = current.Relative;
        // Pointer arithmetic: the kind is Ext without its first character.
        entry.Kind = GetPodFileInfo(current.Relative).Ext + 1;
        entry.Texture = index;
        entry.Signature = SignatureOf(texture);
        // Stock is the digest CheckAgainstJournal later looks for to say that the entry applies,
        // and New the one that says it is applied already. Both are taken over the texture's
        // bytes, not over the image in the pack.
        entry.Stock =
            TextureBytesHash(ReadTextureBytes(stock.Stream, stock.Textures[difference.Index]));
        entry.New = TextureBytesHash(now);
        writer.Add(entry, now);
        // Copied back from the writer's manifest and not from the local entry, so the result shows
        // the entry as the writer holds it.
        result.Entries.push_back(writer.Manifest().Entries.back());
    }
}
} // namespace

// Collects the entries and their bytes in the writer first and writes packFile last, once at least
// one changed texture is known. A data file that cannot be read or compared costs a note, while
// bad pack information, a cancel or an empty result ends the whole operation.
TCreateResult CreateModPack(const std::string& packFile, const std::string& gameDir,
                            const std::string& stockDir, const TPackInfo& info,
                            const TPackProgress& progress) {
    // Checked before the folder is walked, so a wrong name or description is reported without a
    // long wait.
    if (const std::string problem = PackInfoProblem(info); !problem.empty()) {
        throw EStreamError(problem);
    }
    const std::string root = GameFolderPath(gameDir);
    // An empty stockDir means that none was given; it stays empty for FindStockFile and is not
    // resolved as a path.
    const std::string stockRoot = stockDir.empty() ? std::string() : GameFolderPath(stockDir);
    TCreateResult result;
    TPackWriter writer;
    const std::vector<std::string> files = DataFilesUnder(root);
    for (size_t i = 0; i < files.size(); ++i) {
        ReportProgress(progress, "Reading", i, files.size());
        const std::optional<std::string> stockPath = FindStockFile(root, files[i], stockRoot);
        // Without a stock version there is nothing to compare with, so the file is passed over
        // without a note and is not counted.
        if (!stockPath) {
            continue;
        }
        // Counted before either file is opened, so the number in the error below means files that
        // have a stock version, whether or not they could be read.
        ++result.Files;
        try {
            TGameFile current;
            OpenGameFile(root, files[i], current);
            TPodFile stock;
            try {
                // The stock version is opened with the Info of the current file, so both are read
                // as the same kind.
                OpenStockPodFile(*stockPath, current.File.Info, stock);
            } catch (const EStreamError& e) {
                // Names both the data file and its stock version, since the note made from this
                // text is the one place that tells which of the two failed.
                throw EStreamError(files[i] + ": its stock version " + *stockPath + ": " +
                                   e.what());
            }
            TakeChangedTextures(current, stock, writer, result);
        } catch (const EPackCancelled&) {
            // Stands before the EStreamError handler so that a cancel leaves the function and does
            // not turn into a note.
            throw;
        } catch (const EStreamError& e) {
            result.Notes.push_back(std::string(e.what()) + "; left out");
        }
    }
    ReportProgress(progress, "Reading", files.size(), files.size());
    // Raised before the writer is asked to write, so packFile is not touched when there is nothing
    // to put in it.
    if (writer.Count() == 0) {
        throw EStreamError("no texture under " + gameDir + " differs from its stock version (" +
                           std::to_string(result.Files) + (result.Files == 1 ? " file" : " files") +
                           " with one); no pack written");
    }
    TellProgress(progress, "Writing", 0, 1);
    writer.Write(packFile, info);
    TellProgress(progress, "Writing", 1, 1);
    return result;
}

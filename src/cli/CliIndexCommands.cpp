/*
 * Turns the results of the workspace core into the text or JSON of two commands. For the index,
 * one pass over the folder index prints a line or builds an object per file. For a diff, paths are
 * first sorted out as two files or two folders, then each pair goes through loading, comparison
 * and printing, with difference pictures written along the way when a picture folder is given. A
 * is the stock side and B the current side throughout. Failures of single files in a folder are
 * counted while the listing goes on, and raised as one error after the totals.
 */
#include "cli/CliIndexCommands.h"

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <set>
#include <system_error>

#include "cli/CliCommandSupport.h"
#include "cli/CliCommands.h"
#include "cli/CliErrors.h"
#include "cli/CliJson.h"
#include "imaging/ImageMessages.h"
#include "imaging/PodUtils.h"
#include "platform/FileUtils.h"
#include "platform/MemoryStream.h"
#include "platform/SafeFileWriter.h"
#include "platform/StreamErrors.h"
#include "platform/TextUtils.h"
#include "textures/PodFile.h"
#include "textures/TextureOverlaps.h"
#include "workspace/FileComparison.h"
#include "workspace/FolderIndex.h"
#include "workspace/StockFiles.h"
#include "workspace/TextureDiff.h"

namespace {
std::string Thousands(int64_t value) {
    return FormatThousands(value, ",");
}

// Only a count of exactly 1 takes the singular, so an empty result reads "0 textures".
std::string Plural(size_t count, const char* one, const char* many) {
    return Thousands(static_cast<int64_t>(count)) + " " + (count == 1 ? one : many);
}

std::string KindText(const TPodFileInfo& info) {
    // A type number beyond the table falls back to entry 0, the same rule KindJson keeps, so the
    // text and the JSON name a kind alike.
    return std::string(PodTypeNames[info.Typ < PodTypeCount ? info.Typ : 0]) + " " + info.Ext;
}

// One line of the index: path, kind, key, block length, size and texture count, or the error.
std::string IndexLine(const TIndexedFile& f) {
    std::string line = f.RelativePath;
    // Type 0 stands for no known kind here and is left out of the line, while the JSON writes its
    // kind object in every case.
    if (f.Info.Typ != 0) {
        line += "  " + KindText(f.Info);
    }
    // These values come from loading the file. An entry that was not loaded goes straight from its
    // path and kind to its error or warning.
    if (f.Loaded) {
        line += "  key $" + Hex8(f.XorKey) + "  blocks $" +
                Hex8(static_cast<uint32_t>(f.BlockLength)) + "  size " + Thousands(f.Size) + "  " +
                Plural(f.Textures.size(), "texture", "textures");
    }
    // An error hides the warning in this one-line form; the JSON gives both when both are there.
    if (f.Failed()) {
        line += "  error: " + f.Error;
    } else if (!f.Warning.empty()) {
        line += "  warning: " + f.Warning;
    }
    // The line is escaped once, as a whole, so the path and the message are both covered. Escaping
    // a part earlier as well would treat it twice.
    return Utf8DisplayText(line);
}

nlohmann::ordered_json IndexJson(const TFolderIndex& index) {
    // Made an array explicitly: a folder without data files then gives "files": [] and not null.
    // The textures of a loaded file are built the same way, and a file that was not loaded has no
    // "textures" member at all.
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    for (const TIndexedFile& f : index.Files) {
        nlohmann::ordered_json file = {{"path", f.RelativePath}};
        if (f.Loaded) {
            file["xorKey"] = f.XorKey;
            file["blockLength"] = f.BlockLength;
            file["size"] = f.Size;
        }
        file["kind"] = KindJson(f.Info);
        if (f.Loaded) {
            nlohmann::ordered_json textures = nlohmann::ordered_json::array();
            // Runs parallel to f.Textures, one entry for each. A negative entry means no overlap,
            // and TextureJson then omits the "overlaps" member.
            const std::vector<int64_t> overlaps = OverlappingTextures(f.Textures, f.Size);
            for (size_t i = 0; i < f.Textures.size(); ++i) {
                textures.push_back(TextureJson(i, f.Textures[i], overlaps[i]));
            }
            file["textures"] = std::move(textures);
        }
        if (!f.Warning.empty()) {
            file["warning"] = f.Warning;
        }
        if (f.Failed()) {
            file["error"] = f.Error;
        }
        files.push_back(std::move(file));
    }
    return {{"folder", index.Folder}, {"files", std::move(files)}};
}
} // namespace

void IndexCommand(const std::string& folder, bool json, std::ostream& out) {
    const TFolderIndex index = IndexFolder(folder);
    if (json) {
        out << JsonText(IndexJson(index)) << '\n';
    } else {
        for (const TIndexedFile& f : index.Files) {
            out << IndexLine(f) << '\n';
        }
        out << Plural(index.Files.size(), "file", "files") << ", "
            << Plural(index.TextureCount(), "texture", "textures") << '\n';
    }
    // Checked after the output in both forms, so the caller has the complete list, failed files
    // included, before the error is raised.
    if (const size_t failed = index.FailedCount()) {
        throw TCliError(Plural(failed, "file", "files") + " of " +
                        Thousands(static_cast<int64_t>(index.Files.size())) + " could not be read");
    }
}

namespace {
// The names of the difference pictures in one folder: the texture's name (a file's path below
// the folder compared, its separators made '_') and ".diff.png". Characters that some system
// refuses in a name and control bytes become '_'; a name given before, in any case, gets -2,
// -3, ... so that no picture replaces another.
class TPictureNames {
public:
    // Example: "maps/city.bl4.2" gives "maps_city.bl4.2.diff.png". If "maps_city.bl4.2" follows,
    // it maps to the same name and becomes "maps_city.bl4.2-2.diff.png".
    std::string Add(const std::string& textureName) {
        std::string stem;
        for (const char c : textureName) {
            // Where plain char is signed, the bytes of a UTF-8 sequence are negative and would
            // pass the test below 0x20. As unsigned values they are kept unchanged.
            const auto byte = static_cast<unsigned char>(c);
            const bool refused = byte < 0x20 || byte == 0x7F ||
                                 std::string_view("/\\:<>\"|?*").find(c) != std::string::npos;
            stem += refused ? '_' : c;
        }
        std::string name = stem + ".diff.png";
        // The insert both tests the name and reserves it, so the name the loop ends with is
        // already recorded. Numbered names go through the same test, as a texture's own name may
        // look like one.
        for (int n = 2; !given_.insert(Folded(name)).second; ++n) {
            name = stem + "-" + std::to_string(n) + ".diff.png";
        }
        return name;
    }

private:
    // Folds A to Z only, independent of the locale; all other bytes are compared as they stand.
    // The folded form serves for comparison, and the file keeps the case of its name.
    static std::string Folded(std::string name) {
        for (char& c : name) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        return name;
    }

    // Folded full names, suffix included. One set serves the whole command, so pictures from
    // different file pairs cannot take each other's names either.
    std::set<std::string> given_;
};

// folder/name, no separator added after a folder that ends with one.
std::string InFolder(const std::string& folder, const std::string& name) {
    // An empty folder also counts as separated: adding "/" to it would turn a relative name into
    // one at the root.
    const bool separated = folder.empty() || folder.back() == '/' || folder.back() == '\\';
    return folder + (separated ? "" : "/") + name;
}

// Where the difference pictures go, when asked for.
struct TPictureFolder {
    std::string Folder;
    TPictureNames Names;
};

// Builds the line from the kind of change. Only OtherTexture looks into the texture lists, as
// there the index exists in both files; for the one-sided cases it would lie beyond the end of one
// list.
std::string TextureLine(const std::string& name, const TTextureDiff& d, const TPodFile& stock,
                        const TPodFile& current) {
    std::string text = name + "." + std::to_string(d.Index) + "  ";
    switch (d.Change) {
    case TTextureChange::Same:
        break;
    case TTextureChange::Changed:
        text += Plural(static_cast<size_t>(d.ChangedPixels), "pixel", "pixels") + " changed";
        if (d.PaletteChanged()) {
            text += ", palette changed (" +
                    Plural(static_cast<size_t>(d.ChangedPaletteEntries), "entry", "entries") + ")";
        }
        break;
    case TTextureChange::OtherTexture:
        text += "another texture: " + TextureShapeText(stock.Textures[d.Index]) + " in A, " +
                TextureShapeText(current.Textures[d.Index]) + " in B";
        break;
    case TTextureChange::OnlyInStock:
        text += "only in A";
        break;
    case TTextureChange::OnlyInCurrent:
        text += "only in B";
        break;
    case TTextureChange::Unreadable:
        text += "cannot be compared: its bytes do not lie inside the file";
        break;
    }
    return text;
}

void WritePicture(const TPodFile& stock, const TPodFile& current, size_t index,
                  const std::string& target) {
    const TDiffPicture picture = DifferencePicture(stock, current, index);
    TMemoryStream pixels;
    pixels.WriteBuffer(picture.Pixels.data(), static_cast<int32_t>(picture.Pixels.size()));
    // Writing left the position at the end of the stream; the conversion reads from the current
    // position and would find no pixels without this.
    pixels.SetPosition(0);
    TMemoryStream png;
    Rgb565ToPng(pixels, png, picture.Width, picture.Height);
    // A picture is never written over either file compared.
    RefuseWritingOverInput(target, stock.Name);
    SaveImage(png, target, current.Name);
}

// Prints the differences of one pair of loaded files under name (and writes their pictures);
// returns how many textures differ.
size_t PrintDiff(const std::string& name, const TFileDiff& diff, const TPodFile& stock,
                 const TPodFile& current, TPictureFolder* pictures, std::ostream& out) {
    // Every entry gets a line, but only Changed gets a picture: the other cases lack two
    // comparable images of the same texture. The picture's own line follows once it has been
    // written.
    for (const TTextureDiff& d : diff.Differences) {
        out << Utf8DisplayText(TextureLine(name, d, stock, current)) << '\n';
        if (pictures != nullptr && d.Change == TTextureChange::Changed) {
            const std::string target = InFolder(
                pictures->Folder, pictures->Names.Add(name + "." + std::to_string(d.Index)));
            WritePicture(stock, current, d.Index, target);
            out << "    picture: " << Utf8DisplayText(target) << '\n';
        }
    }
    // One-sided and unreadable textures count as differing too, since each has its entry in the
    // list.
    return diff.Differences.size();
}

// Loads a and b as the kind of the pair, each error naming its file.
TFileDiff LoadAndCompare(const std::string& a, const std::string& b, TPodFile& stock,
                         TPodFile& current) {
    // One kind is settled from both paths and used for both files, so the two are decoded by the
    // same rules. The loaded files stay with the caller, who needs them for the shapes and
    // pictures.
    const TPodFileInfo kind = ComparisonKind(a, b);
    Concerning(a, [&] { OpenStockPodFile(a, kind, stock); });
    Concerning(b, [&] { OpenStockPodFile(b, kind, current); });
    return DiffPodFiles(stock, current);
}

bool IsFolder(const std::string& path) {
    // With an error code the query does not throw: a path that is missing or cannot be queried is
    // simply no folder, and opening it as a file then reports the reason.
    std::error_code ec;
    return std::filesystem::is_directory(Utf8Path(path), ec);
}

void DiffFiles(const std::string& a, const std::string& b, TPictureFolder* pictures,
               std::ostream& out) {
    TPodFile stock;
    TPodFile current;
    const TFileDiff diff = LoadAndCompare(a, b, stock, current);
    const size_t differ = PrintDiff(ExtractFileName(b), diff, stock, current, pictures, out);
    // Textures found in one file only are among the differences, so the larger count is the total.
    // With 10 textures in A, 12 in B and one of the shared ones changed, the line reads "3 of 12
    // textures differ".
    const size_t total = std::max(diff.StockTextures, diff.CurrentTextures);
    out << Thousands(static_cast<int64_t>(differ)) << " of " << Plural(total, "texture", "textures")
        << (differ == 1 ? " differs" : " differ") << '\n';
}

void DiffFolders(const std::string& a, const std::string& b, TPictureFolder* pictures,
                 std::ostream& out) {
    const TFolderIndex listedA = ListDataFiles(a);
    const TFolderIndex listedB = ListDataFiles(b);
    // Every relative path of either folder, with its entry in each.
    std::map<std::string, std::pair<const TIndexedFile*, const TIndexedFile*>> pairs;
    // The map makes a new pair with both pointers null, so a null marks a path absent from that
    // folder. The pointers refer into listedA and listedB, whose lists must not change while pairs
    // is in use. The map also puts the output in path order.
    for (const TIndexedFile& f : listedA.Files) {
        pairs[f.RelativePath].first = &f;
    }
    for (const TIndexedFile& f : listedB.Files) {
        pairs[f.RelativePath].second = &f;
    }
    TPodFile stock;
    TPodFile current;
    size_t compared = 0;
    size_t filesDiffering = 0;
    size_t texturesDiffering = 0;
    size_t failed = 0;
    for (const auto& [path, pair] : pairs) {
        const auto [inA, inB] = pair;
        const std::string shown = Utf8DisplayText(path);
        if (inA == nullptr || inB == nullptr) {
            out << shown << (inA == nullptr ? "  only in B" : "  only in A") << '\n';
            continue;
        }
        // A's message goes before B's, and an error in either goes before any warning. A warning
        // alone also skips the pair, but does not count as a failure.
        const std::string& listingError = !inA->Error.empty() ? inA->Error : inB->Error;
        const std::string& warning = !inA->Warning.empty() ? inA->Warning : inB->Warning;
        if (!listingError.empty() || !warning.empty()) {
            out << shown << (listingError.empty() ? "  warning: " : "  error: ")
                << Utf8DisplayText(listingError.empty() ? warning : listingError) << '\n';
            failed += listingError.empty() ? 0 : 1;
            continue;
        }
        // A file that cannot be read is reported in its place and the others are compared; a
        // picture that cannot be written ends the command.
        TFileDiff diff;
        try {
            diff = LoadAndCompare(inA->Path, inB->Path, stock, current);
        } catch (const std::exception& e) {
            out << shown << "  error: " << Utf8DisplayText(e.what()) << '\n';
            ++failed;
            continue;
        }
        // Counts only pairs that were loaded and compared, so the total in the last line leaves
        // out one-sided, skipped and failed files.
        ++compared;
        const size_t differ = PrintDiff(path, diff, stock, current, pictures, out);
        texturesDiffering += differ;
        filesDiffering += differ > 0 ? 1 : 0;
    }
    out << Plural(texturesDiffering, "texture", "textures")
        << (texturesDiffering == 1 ? " differs" : " differ") << " in "
        << Thousands(static_cast<int64_t>(filesDiffering)) << " of "
        << Plural(compared, "file", "files") << " compared" << '\n';
    if (failed > 0) {
        throw TCliError(Plural(failed, "file", "files") + " could not be compared");
    }
}
} // namespace

void DiffCommand(const std::string& a, const std::string& b, const std::string& imagesFolder,
                 std::ostream& out) {
    const bool folders = IsFolder(a);
    if (folders != IsFolder(b)) {
        throw TUsageError("diff compares two files or two folders: " + (folders ? a : b) +
                          " is a folder, " + (folders ? b : a) + " is not");
    }
    std::optional<TPictureFolder> pictures;
    if (!imagesFolder.empty()) {
        // Tested before the folder is made and any file is loaded, so a run that cannot write
        // pictures leaves nothing behind.
        if (!PngAvailable()) {
            throw EStreamError(PodConst::SPngNotAvailable);
        }
        MakeFolder(imagesFolder);
        pictures.emplace();
        pictures->Folder = imagesFolder;
    }
    // Every picture is flushed as it is written, the folder once at the end.
    TFolderFlushBatch flushFolderOnce;
    // Null means no pictures were asked for. Otherwise it points into the optional above, which
    // outlives both calls below.
    TPictureFolder* p = pictures ? &*pictures : nullptr;
    if (folders) {
        DiffFolders(a, b, p, out);
    } else {
        DiffFiles(a, b, p, out);
    }
}

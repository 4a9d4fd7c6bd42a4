#include "cli/CliCommands.h"

#include <cerrno>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>

#include "cli/CliCommandSupport.h"
#include "cli/CliErrors.h"
#include "cli/CliJson.h"
#include "imaging/ImageFormat.h"
#include "pbdf/FileReport.h"
#include "pbdf/KindCheck.h"
#include "pbdf/PbdfFileCheck.h"
#include "pbdf/PodConst.h"
#include "pbdf/PodFiles.h"
#include "platform/FileUtils.h"
#include "platform/MemoryStream.h"
#include "platform/SafeFileWriter.h"
#include "platform/StreamErrors.h"
#include "platform/TextUtils.h"
#include "textures/PodFile.h"
#include "textures/PodTextures.h"
#include "textures/TextureBatchImport.h"
#include "textures/TextureFolderBatch.h"
#include "textures/TextureImageFiles.h"
#include "textures/TextureImages.h"
#include "textures/TextureOverlaps.h"

namespace {
void ExportOne(TPodFile& opened, size_t index, TImageFormat format, const std::string& target) {
    TMemoryStream image;
    Concerning(TextureOfFile(opened.Name, index),
               [&] { ExportTexture(opened.Stream, opened.Textures[index], format, image); });
    SaveImage(image, target, opened.Name);
}

// The image file's bytes for the texture, read in format when one is forced (--format), else
// in the format of the file's content; with a remap method, a true-colour image for a
// paletted texture is mapped onto the texture's palette instead of refused.
TTextureBytes ReadImageFile(TPodFile& opened, const TPodTexture& texture,
                            std::optional<TImageFormat> format, const std::string& path,
                            std::optional<TRemapMethod> remap) {
    TMemoryStream source;
    LoadImageFile(path, source);
    const TImageFormat read =
        format.value_or(ImageFormatOfContent(source.Memory(), static_cast<size_t>(source.Size())));
    return ReadSayingRemap(
        texture.IsPaletted(), remap.has_value(), read, source, texture.Width, texture.Height, [&] {
            // A remap chosen beforehand is never declined.
            return *ReadTextureImport(opened.Stream, texture, read, source, remap);
        });
}

// The batch commands name the texture or the file a core error concerns.
TFolderBatchHooks CliBatchHooks(const std::string& file) {
    TFolderBatchHooks hooks;
    hooks.OnTexture = [file](size_t index, const std::function<void()>& step) {
        Concerning(TextureOfFile(file, index), step);
    };
    hooks.OnFile = [](const std::string& path, const std::function<void()>& step) {
        Concerning(path, step);
    };
    hooks.SeveralImagesAdvice = "keep one, or choose one with --format";
    return hooks;
}

std::string TextureNodeName(const std::string& file, size_t index) {
    return ExtractFileName(file) + "." + std::to_string(index);
}

// The list as one JSON object, written a texture at a time as it goes out: a file of millions
// of textures needs no document of them all in memory. The text is what dumping the whole
// document with an indent of 2 gives.
void WriteListJson(const TPodFile& opened, const std::vector<int64_t>& overlaps,
                   std::ostream& out) {
    using Json = nlohmann::ordered_json;
    const TPodFileInfo& info = opened.Info;
    Json head = {
        {"file", opened.Name},
        {"xorKey", opened.Stream.XorKey},
        {"blockLength", opened.Stream.BlockLength},
        {"size", opened.Stream.Size()},
        {"kind", KindJson(info)},
    };
    if (opened.KindWarning) {
        head["warning"] = *opened.KindWarning;
    }
    head["textures"] = Json::array();
    // The head with an empty list, opened up where the textures go.
    std::string text = head.dump(2, ' ', false, Json::error_handler_t::replace);
    const std::string emptyList = "\"textures\": []\n}";
    text.resize(text.size() - emptyList.size());
    if (opened.Textures.empty()) {
        out << text << emptyList << '\n';
        return;
    }
    text += "\"textures\": [\n";
    for (size_t i = 0; i < opened.Textures.size(); ++i) {
        if (i > 0) {
            text += ",\n";
        }
        AppendTextureJson(i, opened.Textures[i], overlaps[i], text);
        if (text.size() >= size_t{1} << 16) {
            out << text;
            text.clear();
        }
    }
    out << text << "\n  ]\n}\n";
}
} // namespace

// The report needs the file's checks, not its content: the file is checked as it is read.
void InfoCommand(const std::string& file, std::ostream& out) {
    const TPodFileInfo info = GetPodFileInfo(file);
    const TPbdfFileCheck found = Concerning(file, [&] { return CheckPbdfFile(file); });
    // A file whose key or blocks are not its kind's: the warning that says why needs the first
    // block alone, read again and decoded.
    const TFirstBlockCheck firstBlock =
        Concerning(file, [&] { return CheckFirstBlockOfFile(file, found, info); });
    if (const auto warning = KindMismatchWarning(ExtractFileName(file), found, info, firstBlock)) {
        WarnAbout(*warning);
    }
    for (const std::string& line : FormatFileReport(found, info, ",")) {
        out << line << '\n';
    }
}

void DumpCommand(const std::string& file, const std::string& target, std::ostream& out) {
    TPodFile opened;
    Open(file, opened, false);
    const TPodBdfStream& content = opened.Stream;
    if (target == "-") {
        errno = 0;
        out.write(reinterpret_cast<const char*>(content.Memory()), content.Size());
        out.flush();
        if (!out) {
            throw StandardOutputError(errno);
        }
        return;
    }
    Concerning(target, [&] {
        RefuseWritingOverInput(target, file);
        content.SaveContentToFile(target);
    });
}

void SaveCommand(const std::string& file, const std::string& target) {
    TPodFile opened;
    Open(file, opened, false);
    RefuseUnsavable(opened.Stream, file);
    SaveTo(opened, target);
}

void ListCommand(const std::string& file, bool json, std::ostream& out) {
    TPodFile opened;
    Open(file, opened, true);
    const std::vector<int64_t> overlaps =
        OverlappingTextures(opened.Textures, opened.Stream.Size());
    if (!json) {
        // The file's name and the names from its content with control bytes escaped: one line
        // an entry, and nothing that moves the terminal's cursor.
        for (size_t i = 0; i < opened.Textures.size(); ++i) {
            const TPodTexture& t = opened.Textures[i];
            out << Utf8DisplayText(TextureNodeName(file, i)) << "  " << t.Width << "x" << t.Height
                << " " << (t.IsPaletted() ? "paletted" : "RGB565");
            if (overlaps[i] >= 0) {
                out << "  (its bytes overlap "
                    << Utf8DisplayText(TextureNodeName(file, static_cast<size_t>(overlaps[i])))
                    << ")";
            }
            out << '\n';
            for (const TPodTextureRect& r : t.Rects) {
                out << "    " << Latin1DisplayText(r.NameText()) << "  " << r.Left << "," << r.Top
                    << " - " << r.Right << "," << r.Bottom << '\n';
            }
        }
        return;
    }
    WriteListJson(opened, overlaps, out);
}

void ExportCommand(const std::string& file, long long index, const std::string& target,
                   const std::string& format) {
    const TImageFormat chosen = ChooseFormat(format, target);
    TPodFile opened;
    Open(file, opened, true);
    ExportOne(opened, CheckedIndex(opened, index), chosen, target);
}

void ExportAllCommand(const std::string& file, const std::string& folder, const std::string& format,
                      std::ostream& out) {
    const TImageFormat chosen = format.empty() ? TImageFormat::Tga : ChooseFormat(format, "");
    TPodFile opened;
    Open(file, opened, true);
    MakeFolder(folder);
    const size_t count = opened.Textures.size();
    size_t written = 0;
    try {
        ExportTextureFolder(opened.Stream, opened.Textures, file, folder, chosen,
                            CliBatchHooks(file), [&](const std::string& target) {
                                ++written;
                                out << Utf8DisplayText(target) << '\n';
                            });
    } catch (const TCliError& e) {
        throw TCliError(e.what(), "export-all stopped after writing " + std::to_string(written) +
                                      " of " + std::to_string(count) + " files");
    }
}

void ImportCommand(const std::string& file, long long index, const std::string& image,
                   const std::string& format, const std::string& output, const std::string& remap) {
    // The image's own bytes tell its format unless --format forces one.
    std::optional<TImageFormat> chosen;
    if (!format.empty()) {
        chosen = ChooseFormat(format, image);
    }
    TPodFile opened;
    Open(file, opened, true);
    const size_t i = CheckedIndex(opened, index);
    const TPodTexture& texture = opened.Textures[i];
    RefuseUnsavable(opened.Stream, file);
    Concerning(TextureOfFile(file, i),
               [&] { RefuseImportThroughAnother(opened.Textures, i, opened.Stream.Size()); });
    const TTextureBytes converted = Concerning(
        image, [&] { return ReadImageFile(opened, texture, chosen, image, RemapMethod(remap)); });
    Concerning(TextureOfFile(file, i), [&] {
        if (!WriteTextureBytes(opened.Stream, texture, converted)) {
            throw EStreamError("Internal error");
        }
    });
    const std::string target = output.empty() ? file : output;
    Concerning(target, [&] { RefuseWritingOverInput(target, image); });
    SaveTo(opened, target);
}

void ImportAllCommand(const std::string& file, const std::string& folder, const std::string& format,
                      const std::string& output, std::ostream& out, const std::string& remap) {
    const std::optional<TImageFormat> chosen =
        format.empty() ? std::nullopt : std::optional(ChooseFormat(format, ""));
    TPodFile opened;
    Open(file, opened, true);
    RefuseUnsavable(opened.Stream, file);
    RequireFolder(folder);
    // Every image is read and checked before the content changes; a refusal writes nothing.
    TTextureBatchImport batch(opened.Stream, opened.Textures);
    const std::string target = output.empty() ? file : output;
    const TFolderImport found = CollectTextureFolder(
        batch, opened.Stream, opened.Textures, file, folder, chosen,
        [&](size_t i, const TTextureImageFile& image) -> std::optional<TTextureBytes> {
            Concerning(target, [&] { RefuseWritingOverInput(target, image.Path); });
            return Concerning(image.Path, [&] {
                return ReadImageFile(opened, opened.Textures[i], chosen, image.Path,
                                     RemapMethod(remap));
            });
        },
        CliBatchHooks(file));
    if (const std::optional<std::string> nothing =
            NothingToImport(file, folder, chosen, opened.Textures.size(), found.WithoutImage)) {
        throw TCliError(*nothing);
    }
    const std::string counts =
        FolderImportCounts(batch.Changed(), batch.Unchanged(), found.WithoutImage);
    if (batch.Changed() == 0) {
        // Nothing would change: no save, no backup.
        out << counts << "; nothing to save, " << Utf8DisplayText(target) << " not written\n";
        return;
    }
    batch.Write();
    SaveTo(opened, target);
    out << counts << "; saved " << Utf8DisplayText(target) << '\n';
}

#include "cli/CliCommands.h"

#include <cerrno>
#include <nlohmann/json.hpp>
#include <ostream>

#include "cli/CliCommandSupport.h"
#include "cli/CliErrors.h"
#include "cli/CliJson.h"
#include "pbdf/FileReport.h"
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
#include "textures/TextureImageFiles.h"
#include "textures/TextureImages.h"

namespace {
void ExportOne(TPodFile& opened, size_t index, TImageFormat format, const std::string& target) {
    TMemoryStream image;
    Concerning(TextureOfFile(opened.Name, index),
               [&] { ExportTexture(opened.Stream, opened.Textures[index], format, image); });
    SaveImage(image, target);
}

// The image file's bytes for the texture; with a remap method, a true-colour image for a
// paletted texture is mapped onto the texture's palette instead of refused.
TTextureBytes ReadImageFile(TPodFile& opened, const TPodTexture& texture, TImageFormat format,
                            const std::string& path, std::optional<TRemapMethod> remap) {
    TMemoryStream source;
    LoadImageFile(path, source);
    // A remap chosen beforehand is never declined.
    return *ReadTextureImport(opened.Stream, texture, format, source, remap);
}

std::string TextureNodeName(const std::string& file, size_t index) {
    return ExtractFileName(file) + "." + std::to_string(index);
}
} // namespace

// The report needs the file's checks, not its content: the file is checked as it is read.
void InfoCommand(const std::string& file, std::ostream& out) {
    const TPbdfFileCheck found = Concerning(file, [&] { return CheckPbdfFile(file); });
    for (const std::string& line : FormatFileReport(found, GetPodFileInfo(file), ",")) {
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
    Concerning(target, [&] { content.SaveContentToFile(target); });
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
    if (!json) {
        for (size_t i = 0; i < opened.Textures.size(); ++i) {
            const TPodTexture& t = opened.Textures[i];
            out << TextureNodeName(file, i) << "  " << t.Width << "x" << t.Height << " "
                << (t.IsPaletted() ? "paletted" : "RGB565") << '\n';
            for (const TPodTextureRect& r : t.Rects) {
                out << "    " << r.NameText() << "  " << r.Left << "," << r.Top << " - " << r.Right
                    << "," << r.Bottom << '\n';
            }
        }
        return;
    }
    nlohmann::ordered_json textures = nlohmann::ordered_json::array();
    for (size_t i = 0; i < opened.Textures.size(); ++i) {
        textures.push_back(TextureJson(i, opened.Textures[i]));
    }
    nlohmann::ordered_json doc = {
        {"file", file},
        {"xorKey", opened.Stream.XorKey},
        {"blockLength", opened.Stream.BlockLength},
        {"size", opened.Stream.Size()},
        {"kind", KindJson(opened.Info)},
        {"textures", textures},
    };
    out << JsonText(doc) << '\n';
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
    // Every image is flushed as it is written, the folder once at the end.
    TFolderFlushBatch flushFolderOnce;
    try {
        for (; written < count; ++written) {
            const std::string target = TextureImagePath(folder, file, written, chosen);
            ExportOne(opened, written, chosen, target);
            out << target << '\n';
        }
    } catch (const TCliError& e) {
        throw TCliError(e.what(), "export-all stopped after writing " + std::to_string(written) +
                                      " of " + std::to_string(count) + " files");
    }
}

void ImportCommand(const std::string& file, long long index, const std::string& image,
                   const std::string& format, const std::string& output, const std::string& remap) {
    const TImageFormat chosen = ChooseFormat(format, image);
    TPodFile opened;
    Open(file, opened, true);
    const size_t i = CheckedIndex(opened, index);
    const TPodTexture& texture = opened.Textures[i];
    RefuseUnsavable(opened.Stream, file);
    const TTextureBytes converted = Concerning(
        image, [&] { return ReadImageFile(opened, texture, chosen, image, RemapMethod(remap)); });
    Concerning(TextureOfFile(file, i), [&] {
        if (!WriteTextureBytes(opened.Stream, texture, converted)) {
            throw EStreamError("Internal error");
        }
    });
    SaveTo(opened, output.empty() ? file : output);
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
    size_t withoutImage = 0;
    for (size_t i = 0; i < opened.Textures.size(); ++i) {
        const std::vector<TTextureImageFile> found = FindTextureImages(folder, file, i, chosen);
        if (found.empty()) {
            ++withoutImage;
            continue;
        }
        if (found.size() > 1) {
            std::string names = found[0].Path;
            for (size_t k = 1; k < found.size(); ++k) {
                names += (k + 1 < found.size() ? ", " : " and ") + found[k].Path;
            }
            throw EStreamError(std::to_string(found.size()) + " images for texture " +
                               std::to_string(i) + ": " + names +
                               " (keep one, or choose one with --format)");
        }
        const TTextureImageFile& image = found.front();
        TTextureBytes converted = Concerning(image.Path, [&] {
            return ReadImageFile(opened, opened.Textures[i], image.Format, image.Path,
                                 RemapMethod(remap));
        });
        Concerning(TextureOfFile(file, i), [&] { batch.Add(i, image.Path, std::move(converted)); });
    }
    batch.Write();
    const std::string target = output.empty() ? file : output;
    SaveTo(opened, target);
    out << batch.Changed() << " imported, " << batch.Unchanged() << " unchanged, " << withoutImage
        << " without an image; saved " << target << '\n';
}

#include "cli/CliCommands.h"

#include <cerrno>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <system_error>

#include "cli/CliErrors.h"
#include "cli/CliJson.h"
#include "imaging/ImageMessages.h"
#include "imaging/PodUtils.h"
#include "pbdf/BackupSave.h"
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
// Opens file as the window does: loaded and looked up, and scanned when the command needs its
// textures; errors name the file.
void Open(const std::string& file, TPodFile& opened, bool scan) {
    Concerning(file, [&] {
        if (scan) {
            OpenPodFile(file, opened);
        } else {
            LoadPodFile(file, opened);
        }
    });
}

// The format from the option (which the option parser admits only as tga, bmp or png), else
// from the file name's extension, else a usage error.
TImageFormat FormatOf(const std::string& option, const std::string& fileName) {
    if (auto format =
            !option.empty() ? ParseImageFormat(option) : ImageFormatOfFileName(fileName)) {
        return *format;
    }
    throw TUsageError("cannot tell the image format of '" + fileName +
                      "': name it .tga, .bmp or .png, or give --format");
}

// FormatOf, refusing PNG up front in a build without it: before any file is read or made.
TImageFormat ChooseFormat(const std::string& option, const std::string& fileName) {
    const TImageFormat format = FormatOf(option, fileName);
    if (format == TImageFormat::Png && !PngAvailable()) {
        throw EStreamError(PodConst::SPngNotAvailable);
    }
    return format;
}

size_t CheckedIndex(const TPodFile& opened, long long index) {
    if (index < 0 || index >= static_cast<long long>(opened.Textures.size())) {
        throw EStreamError("texture index " + std::to_string(index) + " is out of range (" +
                           std::to_string(opened.Textures.size()) + " textures in the file)");
    }
    return static_cast<size_t>(index);
}

void RefuseUnsavable(const TPodBdfStream& stream, const std::string& file) {
    if (stream.BlockLength < 1) {
        throw EStreamError("cannot save " + file + ": it has no checksum blocks, so it cannot " +
                           "be written back encoded (use dump for the decoded content)");
    }
    if (!CanSaveEncoded(stream)) {
        throw EStreamError("cannot save " + file + ": its key $" + Hex8(stream.XorKey) +
                           " is not a 16-bit key of a game file");
    }
}

// How errors name a texture of the file: its bytes are the content's, not an image file's.
std::string TextureOfFile(const std::string& file, size_t index) {
    return file + ", texture " + std::to_string(index);
}

void ExportOne(TPodFile& opened, size_t index, TImageFormat format, const std::string& target) {
    TMemoryStream image;
    Concerning(TextureOfFile(opened.Name, index),
               [&] { ExportTexture(opened.Stream, opened.Textures[index], format, image); });
    Concerning(target, [&] { image.SaveToFile(target); });
}

// "nearest" or "dither" (as the option parser gives them), else none.
std::optional<TRemapMethod> RemapMethod(const std::string& name) {
    if (name.empty()) {
        return std::nullopt;
    }
    return SameTextAscii(name, "dither") ? TRemapMethod::Dither : TRemapMethod::Nearest;
}

// The image file's bytes for the texture; with a remap method, a true-colour image for a
// paletted texture is mapped onto the texture's palette instead of refused.
TTextureBytes ReadImageFile(TPodFile& opened, const TPodTexture& texture, TImageFormat format,
                            const std::string& path, std::optional<TRemapMethod> remap) {
    TMemoryStream source;
    source.LoadFromFile(path);
    // A remap chosen beforehand is never declined.
    return *ReadTextureImport(opened.Stream, texture, format, source, remap);
}

void SaveTo(const TPodFile& opened, const std::string& target) {
    Concerning(target, [&] { SaveWithBackup(opened.Stream, target); });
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
    std::error_code ec;
    std::filesystem::create_directories(Utf8Path(folder), ec);
    if (!DirectoryExists(folder)) {
        throw EStreamError::NamingFile("Cannot create folder " + folder, folder, ec);
    }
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
    std::error_code ec;
    if (!std::filesystem::is_directory(Utf8Path(folder), ec)) {
        if (!ec) {
            ec = std::make_error_code(std::errc::not_a_directory);
        }
        throw EStreamError::NamingFile("Cannot open folder " + folder, folder, ec);
    }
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

#include "cli/CliCommands.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>

#include "imaging/TextureImages.h"
#include "pbdf/BackupSave.h"
#include "pbdf/FileReport.h"
#include "pbdf/PodFiles.h"
#include "platform/FileUtils.h"
#include "platform/MemoryStream.h"
#include "platform/StreamErrors.h"
#include "platform/TextUtils.h"
#include "textures/PodTextures.h"

namespace {
// A loaded file with its kind row and, when asked, its textures.
struct TOpenedFile {
    TPodBdfStream Stream;
    TPodFileInfo Info;
    TPodTextures Textures;
};

void Open(const std::string& file, TOpenedFile& opened, bool scan) {
    opened.Stream.Reset();
    opened.Stream.LoadFromFile(file);
    opened.Info = GetPodFileInfo(file);
    if (scan) {
        ScanTextures(opened.Stream.Memory(), opened.Stream.Size(), opened.Info.Typ, opened.Info.Ver,
                     opened.Textures);
    }
}

// The format from the option (which the option parser admits only as tga, bmp or png), else
// from the file name's extension, else a usage error.
TImageFormat ChooseFormat(const std::string& option, const std::string& fileName) {
    const std::string ext = ExtractFileExt(fileName);
    const std::string name = !option.empty() ? option : ext.empty() ? ext : ext.substr(1);
    if (auto format = ParseFormat(name)) {
        return *format;
    }
    throw TUsageError("cannot tell the image format of '" + fileName +
                      "': name it .tga, .bmp or .png, or give --format");
}

const char* Extension(TImageFormat format) {
    switch (format) {
    case TImageFormat::Bmp:
        return "bmp";
    case TImageFormat::Png:
        return "png";
    default:
        return "tga";
    }
}

const TPodTexture& TextureAt(const TOpenedFile& opened, long long index) {
    if (index < 0 || index >= static_cast<long long>(opened.Textures.size())) {
        throw EStreamError("texture index " + std::to_string(index) + " is out of range (" +
                           std::to_string(opened.Textures.size()) + " textures in the file)");
    }
    return opened.Textures[static_cast<size_t>(index)];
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

void ExportOne(TOpenedFile& opened, const TPodTexture& texture, TImageFormat format,
               const std::string& target) {
    TMemoryStream file;
    ExportTexture(opened.Stream, texture, format, file);
    file.SaveToFile(target);
}

std::string TextureNodeName(const std::string& file, size_t index) {
    return ExtractFileName(file) + "." + std::to_string(index);
}

std::string Latin1ToUtf8(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}
} // namespace

std::optional<TImageFormat> ParseFormat(const std::string& name) {
    if (SameTextAscii(name, "tga")) {
        return TImageFormat::Tga;
    }
    if (SameTextAscii(name, "bmp")) {
        return TImageFormat::Bmp;
    }
    if (SameTextAscii(name, "png")) {
        return TImageFormat::Png;
    }
    return std::nullopt;
}

void InfoCommand(const std::string& file, std::ostream& out) {
    TOpenedFile opened;
    Open(file, opened, false);
    for (const std::string& line : FormatFileReport(opened.Stream, opened.Info, ",")) {
        out << line << '\n';
    }
}

void DumpCommand(const std::string& file, const std::string& target, std::ostream& out) {
    TOpenedFile opened;
    Open(file, opened, false);
    TMemoryStream content;
    opened.Stream.SaveToStream(content);
    if (target == "-") {
        out.write(reinterpret_cast<const char*>(content.Memory()), content.Size());
        out.flush();
        if (!out) {
            throw EWriteError();
        }
        return;
    }
    content.SaveToFile(target);
}

void SaveCommand(const std::string& file, const std::string& target) {
    TOpenedFile opened;
    Open(file, opened, false);
    RefuseUnsavable(opened.Stream, file);
    SaveWithBackup(opened.Stream, target);
}

void ListCommand(const std::string& file, bool json, std::ostream& out) {
    TOpenedFile opened;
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
        const TPodTexture& t = opened.Textures[i];
        nlohmann::ordered_json rects = nlohmann::ordered_json::array();
        for (const TPodTextureRect& r : t.Rects) {
            rects.push_back({{"name", Latin1ToUtf8(r.NameText())},
                             {"left", r.Left},
                             {"top", r.Top},
                             {"right", r.Right},
                             {"bottom", r.Bottom},
                             {"extra", r.Extra}});
        }
        textures.push_back({{"index", i},
                            {"width", t.Width},
                            {"height", t.Height},
                            {"palData", t.PalData},
                            {"pixData", t.PixData},
                            {"rects", rects}});
    }
    const TPodFileInfo& info = opened.Info;
    nlohmann::ordered_json doc = {
        {"file", file},
        {"xorKey", opened.Stream.XorKey},
        {"blockLength", opened.Stream.BlockLength},
        {"size", opened.Stream.Size()},
        {"kind",
         {{"typ", info.Typ},
          {"ver", info.Ver},
          {"ext", info.Ext},
          {"typeName", PodTypeNames[info.Typ < PodTypeCount ? info.Typ : 0]},
          {"key", info.Key},
          {"len", info.Len}}},
        {"textures", textures},
    };
    out << doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

void ExportCommand(const std::string& file, long long index, const std::string& target,
                   const std::string& format) {
    const TImageFormat chosen = ChooseFormat(format, target);
    TOpenedFile opened;
    Open(file, opened, true);
    ExportOne(opened, TextureAt(opened, index), chosen, target);
}

void ExportAllCommand(const std::string& file, const std::string& folder, const std::string& format,
                      std::ostream& out) {
    const TImageFormat chosen = format.empty() ? TImageFormat::Tga : ChooseFormat(format, "");
    TOpenedFile opened;
    Open(file, opened, true);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!DirectoryExists(folder)) {
        throw EStreamError("Cannot create folder " + folder);
    }
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    for (size_t i = 0; i < opened.Textures.size(); ++i) {
        const std::string target = prefix + TextureNodeName(file, i) + "." + Extension(chosen);
        ExportOne(opened, opened.Textures[i], chosen, target);
        out << target << '\n';
    }
}

void ImportCommand(const std::string& file, long long index, const std::string& image,
                   const std::string& format, const std::string& output) {
    const TImageFormat chosen = ChooseFormat(format, image);
    TOpenedFile opened;
    Open(file, opened, true);
    const TPodTexture& texture = TextureAt(opened, index);
    const std::string target = output.empty() ? file : output;
    RefuseUnsavable(opened.Stream, file);
    TMemoryStream source;
    source.LoadFromFile(image);
    if (!ImportTexture(opened.Stream, texture, chosen, source)) {
        throw EStreamError("Internal error");
    }
    SaveWithBackup(opened.Stream, target);
}

/*
 * Commands share these helpers to load a PBDF file, settle options, check requests and write
 * results, with failures raised as exceptions instead of returned codes. A file normally enters
 * through Open, which fills the caller's TPodFile; the index check and the save helpers then work
 * on that object or its stream. The warning stream is the one piece of state kept between calls.
 */
#include "cli/CliCommandSupport.h"

#include <filesystem>
#include <ostream>
#include <system_error>

#include "cli/CliCommands.h"
#include "cli/CliErrors.h"
#include "imaging/ImageFileReading.h"
#include "imaging/ImageMessages.h"
#include "imaging/PodUtils.h"
#include "pbdf/BackupSave.h"
#include "pbdf/EncodedSave.h"
#include "platform/FileUtils.h"
#include "platform/SafeFileWriter.h"
#include "platform/StreamErrors.h"
#include "platform/TextUtils.h"
#include "textures/TextureImages.h"

namespace {
// Borrowed, never deleted here: the stream must outlive its use, or be reset to null, which drops
// warnings.
std::ostream* warningStream = nullptr;
} // namespace

void SetWarningStream(std::ostream* warnings) {
    warningStream = warnings;
}

void WarnAbout(const std::string& warning) {
    if (warningStream != nullptr) {
        *warningStream << "velvane-cli: warning: " << Utf8DisplayText(warning) << '\n';
    }
}

void Open(const std::string& file, TPodFile& opened, bool scan) {
    Concerning(file, [&] {
        LoadPodFile(file, opened);
        // Written before the scan, so the warning still appears when scanning throws.
        if (opened.KindWarning) {
            WarnAbout(*opened.KindWarning);
        }
        if (scan) {
            ScanPodFile(opened);
        }
    });
}

namespace {
TImageFormat FormatOf(const std::string& option, const std::string& fileName) {
    // A non-empty option decides alone: if it does not parse, the file name is not tried and the
    // usage error follows.
    if (auto format =
            !option.empty() ? ParseImageFormat(option) : ImageFormatOfFileName(fileName)) {
        return *format;
    }
    throw TUsageError("cannot tell the image format of '" + fileName +
                      "': name it .tga, .bmp or .png, or give --format");
}
} // namespace

TImageFormat ChooseFormat(const std::string& option, const std::string& fileName) {
    const TImageFormat format = FormatOf(option, fileName);
    if (format == TImageFormat::Png && !PngAvailable()) {
        throw EStreamError(PodConst::SPngNotAvailable);
    }
    return format;
}

size_t CheckedIndex(const TPodFile& opened, long long index) {
    // The size is cast to signed so that -1 is not compared as a huge unsigned number. With 3
    // textures, 0 to 2 pass and 3 is refused; with none, every index is.
    if (index < 0 || index >= static_cast<long long>(opened.Textures.size())) {
        throw EStreamError("texture index " + std::to_string(index) + " is out of range (" +
                           std::to_string(opened.Textures.size()) + " textures in the file)");
    }
    return static_cast<size_t>(index);
}

void RefuseUnsavable(const TPodBdfStream& stream, const std::string& file) {
    const std::string problem = EncodedSaveProblem(stream);
    if (!problem.empty()) {
        // Without blocks the decoded content can still be had.
        throw EStreamError("cannot save " + file + ": " + problem +
                           (stream.BlockLength < 1 ? " (use dump for the decoded content)" : ""));
    }
}

std::string TextureOfFile(const std::string& file, size_t index) {
    return file + ", texture " + std::to_string(index);
}

std::optional<TRemapMethod> RemapMethod(const std::string& name) {
    if (name.empty()) {
        return std::nullopt;
    }
    // Any other non-empty name falls to Nearest, so a new method needs its own case here.
    return SameTextAscii(name, "dither") ? TRemapMethod::Dither : TRemapMethod::Nearest;
}

void RefuseSayingRemap(const EUnsupportedImageFile& refusal, TImageFormat format, TStream& image,
                       int32_t width, int32_t height) {
    try {
        // The refused read may have left the position anywhere. This second read is only a trial:
        // its result is dropped, and just whether it throws picks the message.
        image.SetPosition(0);
        ReadImageForRemap(format, image, width, height, refusal, false);
    } catch (const EStreamError&) {
        throw refusal;
    }
    throw EUnsupportedImageFile(std::string(refusal.what()) +
                                "; a true-colour image comes onto a paletted texture with "
                                "--remap nearest or --remap dither");
}

void LoadImageFile(const std::string& path, TMemoryStream& image) {
    // The qualifier is needed: unqualified, this would call itself without end.
    imaging::LoadImageFile(path, image);
}

void SaveImage(const TMemoryStream& image, const std::string& target, const std::string& input) {
    Concerning(target, [&] {
        // Must precede the write, which would already have replaced the input.
        RefuseWritingOverInput(target, input);
        image.SaveToFile(target);
    });
}

void MakeFolder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(Utf8Path(folder), ec);
    // The folder's presence decides, not ec, which only supplies the reason.
    if (!DirectoryExists(folder)) {
        throw EStreamError::NamingFile("Cannot create folder " + folder, folder, ec);
    }
}

void RequireFolder(const std::string& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(Utf8Path(folder), ec)) {
        // An existing path of another type, such as a regular file, gives false without an error,
        // so a reason is filled in.
        if (!ec) {
            ec = std::make_error_code(std::errc::not_a_directory);
        }
        throw EStreamError::NamingFile("Cannot open folder " + folder, folder, ec);
    }
}

void SaveTo(const TPodFile& opened, const std::string& target) {
    Concerning(target, [&] { SaveWithBackup(opened.Stream, target); });
}

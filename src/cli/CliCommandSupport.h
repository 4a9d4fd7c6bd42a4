#pragma once
// What the commands of velvane-cli share: opening the PBDF file, choosing the image format,
// checking a texture index, reading an image file, the folders of the batch commands, and
// saving with the backup rule. Errors are raised as the commands raise them (CliCommands.h).

#include <iosfwd>
#include <optional>
#include <string>

#include "imaging/ImageFormat.h"
#include "imaging/PaletteRemap.h"
#include "platform/MemoryStream.h"
#include "platform/StreamErrors.h"
#include "textures/PodFile.h"

// Opens file as the window does: loaded and looked up, and scanned when the command needs its
// textures; errors name the file. A warning that the file does not look like the kind its
// extension names goes to the warning stream at once, before the command's output.
void Open(const std::string& file, TPodFile& opened, bool scan);

// Where Open writes its warnings (RunCli sets its standard error); none: nowhere.
void SetWarningStream(std::ostream* warnings);
// Writes a warning to that stream, as Open writes its own.
void WarnAbout(const std::string& warning);

// The format from the option (which the option parser admits only as tga, bmp or png), else
// from the file name's extension (an export's target), else a usage error; PNG is refused up front
// in a build without it, before any file is read or made.
TImageFormat ChooseFormat(const std::string& option, const std::string& fileName);

// index as a texture of the file, else an error saying how many there are.
size_t CheckedIndex(const TPodFile& opened, long long index);

// Refuses a file that cannot be written back encoded, as the window does not offer Save for it.
void RefuseUnsavable(const TPodBdfStream& stream, const std::string& file);

// How errors name a texture of the file: its bytes are the content's, not an image file's.
std::string TextureOfFile(const std::string& file, size_t index);

// "nearest" or "dither" (any case, as the option parser gives them), else none.
std::optional<TRemapMethod> RemapMethod(const std::string& name);

// Raises the refusal of image (read as format) for a paletted texture's page or region of
// width x height, imported without a remap: when the image is a true-colour one of that size,
// the refusal says how it comes in with --remap; otherwise it is raised as it is.
[[noreturn]] void RefuseSayingRemap(const EUnsupportedImageFile& refusal, TImageFormat format,
                                    TStream& image, int32_t width, int32_t height);

// What read gives: an import of image (read as format) into a page or region of width x
// height. Without a remap chosen, a paletted texture's refusal goes through RefuseSayingRemap.
template <class TRead>
auto ReadSayingRemap(bool paletted, bool remapChosen, TImageFormat format, TStream& image,
                     int32_t width, int32_t height, const TRead& read) {
    try {
        return read();
    } catch (const EUnsupportedImageFile& refusal) {
        if (!paletted || remapChosen) {
            throw;
        }
        RefuseSayingRemap(refusal, format, image, width, height);
    }
}

// The whole image file at path, position 0: a regular file no larger than a texture's image
// can be (imaging/ImageFileReading.h).
void LoadImageFile(const std::string& path, TMemoryStream& image);

// Writes an image file made in memory to target, refusing to write over input (the PBDF file
// the image was made from) first.
void SaveImage(const TMemoryStream& image, const std::string& target, const std::string& input);

// Makes the folder an export writes into, with its parents; raises "Cannot create folder".
void MakeFolder(const std::string& folder);
// Raises "Cannot open folder" unless folder is one.
void RequireFolder(const std::string& folder);

// Saves the content encoded to target, keeping the file it replaces as target.bak once.
void SaveTo(const TPodFile& opened, const std::string& target);

#pragma once
// The image files of a PBDF file's textures as a batch export names them in a folder, and as a
// batch import finds them again: NAME.i.EXT, NAME the PBDF file's name without its folder, i
// the texture's index and EXT the format's extension in lower case (city.bl4.12.tga).

#include <optional>
#include <string>
#include <vector>

#include "textures/TextureImages.h"

// folder/NAME.i.EXT (no separator added after a folder that ends with one; "" gives the name).
std::string TextureImagePath(const std::string& folder, const std::string& podFile, size_t index,
                             TImageFormat format);

struct TTextureImageFile {
    std::string Path;
    TImageFormat Format;
};

// The image files of texture index that are present in folder: of format alone when one is
// given, else of every format, in the order tga, bmp, png. A name taken by something that is
// not a readable file (a folder, say) counts too, so that reading it reports why.
std::vector<TTextureImageFile> FindTextureImages(const std::string& folder,
                                                 const std::string& podFile, size_t index,
                                                 std::optional<TImageFormat> format);

/*
 * Builds the path NAME.i.EXT of a texture's image in a folder and looks on disk for the paths that
 * exist. The search builds its candidates with the same function that names them, so the two
 * cannot drift apart.
 */
#include "textures/TextureImageFiles.h"

#include <filesystem>
#include <system_error>

#include "platform/FileUtils.h"

std::string TextureImagePath(const std::string& folder, const std::string& podFile, size_t index,
                             TImageFormat format) {
    std::string path = folder;
    // Either kind of slash counts as a separator: "out" and "out/" both give out/city.bl4.12.tga.
    if (!path.empty() && path.back() != '/' && path.back() != '\\') {
        path += '/';
    }
    return path + ExtractFileName(podFile) + "." + std::to_string(index) + "." +
           ImageFormatExtension(format);
}

std::vector<TTextureImageFile> FindTextureImages(const std::string& folder,
                                                 const std::string& podFile, size_t index,
                                                 std::optional<TImageFormat> format) {
    std::vector<TTextureImageFile> found;
    for (TImageFormat f : {TImageFormat::Tga, TImageFormat::Bmp, TImageFormat::Png}) {
        if (format && *format != f) {
            continue;
        }
        std::string path = TextureImagePath(folder, podFile, index, f);
        std::error_code ec;
        // Only a definite not_found drops the path; a status that fails otherwise keeps it in the
        // list.
        if (std::filesystem::status(Utf8Path(path), ec).type() !=
            std::filesystem::file_type::not_found) {
            found.push_back({std::move(path), f});
        }
    }
    return found;
}

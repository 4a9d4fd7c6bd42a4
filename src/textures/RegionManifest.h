#pragma once
// The region manifest: what a folder of exported rectangle regions holds, so that the images
// find their way back. Exporting every rectangle of a PBDF file NAME into a folder writes one
// image per rectangle, named after the rectangle (made safe, SafeFileNames.h), and
// FOLDER/NAME.regions.json:
//
//   {
//     "format": "velvane-regions",
//     "version": 1,
//     "file": "city.bl4",
//     "regions": [
//       {"file": "lane_a.tga", "texture": 0, "rect": 0, "name": "lane_a.tga",
//        "edges": {"left": 0, "top": 0, "right": 127, "bottom": 255},
//        "region": {"left": 0, "top": 0, "width": 64, "height": 128}, "pixels": "paletted"},
//       ...
//     ]
//   }
//
// "texture" and "rect" are indices (as `list` numbers them), "edges" the rectangle's edges as
// stored (0-255 space), "region" the page pixels it covers, "pixels" the page's pixel form
// ("RGB565" or "paletted"). A manifest comes back from the user's disk, so it is read as
// hostile: every field is checked against the file it is brought back into, and each image's
// name must be one the export could have written, inside the folder.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "imaging/ImageFormat.h"
#include "textures/PodTextures.h"
#include "textures/TextureRegion.h"

inline constexpr int RegionManifestVersion = 1;
// A manifest larger than this is refused before it is read (an entry takes about 300 bytes).
inline constexpr int64_t MaxRegionManifestBytes = int64_t{64} * 1024 * 1024;

// One exported region: its image file (a name in the folder) and the rectangle it shows.
struct TRegionFile {
    std::string File; // UTF-8, a safe name without a folder
    TImageFormat Format = TImageFormat::Tga;
    size_t Texture = 0;
    size_t Rect = 0;
    TTextureRegion Region;
};

// A rectangle's name without a trailing image extension (".tga", ".BMP", ...): the stem its
// image files are named after, with the extension of the format they are written in.
std::string_view RegionNameStem(std::string_view name);

// The rectangles of textures, each with an image name of format: unique in the folder (in any
// case, and unlike the manifest's own name), the rectangle's name with its image extension
// (.tga, .bmp or .png) replaced by the format's. Rectangles that cover no pixels of their page
// are left out and listed in skipped (texture and rectangle index).
std::vector<TRegionFile> PlanRegionFiles(const std::string& podFile, const TPodTextures& textures,
                                         TImageFormat format,
                                         std::vector<std::pair<size_t, size_t>>* skipped = nullptr);

// folder/NAME.regions.json, NAME the PBDF file's name without its folder.
std::string RegionManifestPath(const std::string& folder, const std::string& podFile);
// folder/file (no separator added after a folder that ends with one; "" gives the name).
std::string RegionImagePath(const std::string& folder, const std::string& file);

// The manifest's text for the files, ending in a line break.
std::string RegionManifestText(const std::string& podFile, const TPodTextures& textures,
                               const std::vector<TRegionFile>& files);

// Reads and checks the manifest at path for textures: a regular file of at most
// MaxRegionManifestBytes, of this format and version, each entry naming a texture and
// rectangle of the file whose name, edges, region and pixel form it states, and an image name
// the export could have written (a safe name of a known image format, not given twice in any
// case). Raises EStreamError naming the manifest and the entry at the first fault.
std::vector<TRegionFile> ReadRegionManifest(const std::string& path, const TPodTextures& textures);

#pragma once
// The JSON shapes velvane-cli prints, shared by `list --json` and `index --json`: a file kind
// row and a texture with its rectangles. Names from a file's content are Latin-1 bytes, written
// as the characters they stand for.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

#include "pbdf/PodFileInfo.h"
#include "textures/PodTextures.h"

// {"typ", "ver", "ext", "typeName", "key", "len"}
nlohmann::ordered_json KindJson(const TPodFileInfo& info);

// The pixel form in the words of the text list: "paletted" or "RGB565".
const char* PixelFormName(const TPodTexture& texture);

// {"index", "width", "height", "pixelForm", "palData", "pixData", "rects": [{"name", "left",
// "top", "right", "bottom", "extra"}]}
nlohmann::ordered_json TextureJson(size_t index, const TPodTexture& texture);

// The document as printed: indented by 2, bytes that are not UTF-8 replaced.
std::string JsonText(const nlohmann::ordered_json& document);

#pragma once
// The JSON shapes velvane-cli prints, shared by `list --json` and `index --json`: a file kind
// row and a texture with its rectangles. Names from a file's content are Latin-1 bytes, written
// as the characters they stand for.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "pbdf/PodFileInfo.h"
#include "textures/PodTextures.h"

// {"typ", "ver", "ext", "typeName", "key", "len"}
nlohmann::ordered_json KindJson(const TPodFileInfo& info);

// The pixel form in the words of the text list: "paletted" or "RGB565".
const char* PixelFormName(const TPodTexture& texture);

// {"index", "width", "height", "pixelForm", "palData", "pixData", "overlaps" (only where
// overlap is another texture's index, not -1), "rects": [{"name", "left", "top", "right",
// "bottom", "extra"}]}
nlohmann::ordered_json TextureJson(size_t index, const TPodTexture& texture, int64_t overlap);

// The same object as text, as the document's dump with an indent of 2 writes it two levels
// down (an element of a list in a member of the top object), appended to out: written
// straight out, because a file of millions of textures would spend most of its time building a
// document of each.
void AppendTextureJson(size_t index, const TPodTexture& texture, int64_t overlap, std::string& out);

// The document as printed: indented by 2, bytes that are not UTF-8 replaced.
std::string JsonText(const nlohmann::ordered_json& document);

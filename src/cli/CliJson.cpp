/*
 * Turns file kinds and textures into ordered JSON values and renders a finished document as text,
 * with keys in the order written here.
 */
#include "cli/CliJson.h"

#include "platform/TextUtils.h"

// "typ" keeps the number as read; the name falls back to entry 0 when that number lies outside the
// table.
nlohmann::ordered_json KindJson(const TPodFileInfo& info) {
    return {{"typ", info.Typ}, {"ver", info.Ver},
            {"ext", info.Ext}, {"typeName", PodTypeNames[info.Typ < PodTypeCount ? info.Typ : 0]},
            {"key", info.Key}, {"len", info.Len}};
}

const char* PixelFormName(const TPodTexture& texture) {
    return texture.IsPaletted() ? "paletted" : "RGB565";
}

nlohmann::ordered_json TextureJson(size_t index, const TPodTexture& texture) {
    // Starts as an array, so a texture without rectangles prints [] and not null.
    nlohmann::ordered_json rects = nlohmann::ordered_json::array();
    for (const TPodTextureRect& r : texture.Rects) {
        rects.push_back({{"name", Latin1ToUtf8(r.NameText())},
                         {"left", r.Left},
                         {"top", r.Top},
                         {"right", r.Right},
                         {"bottom", r.Bottom},
                         {"extra", r.Extra}});
    }
    return {{"index", index},
            {"width", texture.Width},
            {"height", texture.Height},
            {"pixelForm", PixelFormName(texture)},
            {"palData", texture.PalData},
            {"pixData", texture.PixData},
            {"rects", rects}};
}

// With the replace handler, invalid UTF-8 in a path or message becomes U+FFFD; the default handler
// would throw. Other non-ASCII characters are written unescaped.
std::string JsonText(const nlohmann::ordered_json& document) {
    return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

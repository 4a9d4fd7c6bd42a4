#include "cli/CliJson.h"

#include "platform/TextUtils.h"

#include <string>
#include <utility>
#include <vector>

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

namespace {
// The fields of a texture's object and of each of its rectangles', in their order, handed to a
// writer of fields: the one place that order is kept, for the document and for the text.
template <typename Fields>
void TextureFields(size_t index, const TPodTexture& texture, int64_t overlap, Fields& fields) {
    fields.Number("index", index);
    fields.Number("width", texture.Width);
    fields.Number("height", texture.Height);
    fields.Text("pixelForm", PixelFormName(texture));
    fields.Number("palData", texture.PalData);
    fields.Number("pixData", texture.PixData);
    if (overlap >= 0) {
        fields.Number("overlaps", overlap);
    }
    fields.Rects("rects", texture.Rects);
}

template <typename Fields> void RectFields(const TPodTextureRect& rect, Fields& fields) {
    fields.Text("name", Latin1ToUtf8(rect.NameText()));
    fields.Number("left", rect.Left);
    fields.Number("top", rect.Top);
    fields.Number("right", rect.Right);
    fields.Number("bottom", rect.Bottom);
    fields.Number("extra", rect.Extra);
}

// Fields into a document's object.
class TDocumentFields {
public:
    explicit TDocumentFields(nlohmann::ordered_json& object) : object_(object) {}

    template <typename T> void Number(const char* name, T value) { object_[name] = value; }
    void Text(const char* name, const std::string& value) { object_[name] = value; }
    void Rects(const char* name, const std::vector<TPodTextureRect>& rects) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const TPodTextureRect& rect : rects) {
            nlohmann::ordered_json object = nlohmann::ordered_json::object();
            TDocumentFields fields(object);
            RectFields(rect, fields);
            list.push_back(std::move(object));
        }
        object_[name] = std::move(list);
    }

private:
    nlohmann::ordered_json& object_;
};

// A JSON string of text, escaped as the document's dump escapes it (bytes that are not UTF-8
// replaced).
std::string JsonString(const std::string& text) {
    return nlohmann::ordered_json(text).dump(-1, ' ', false,
                                             nlohmann::ordered_json::error_handler_t::replace);
}

// Fields as the dump writes them inside an object whose members stand at indent: one a line,
// a comma after each but the last.
class TTextFields {
public:
    TTextFields(std::string& out, std::string indent) : out_(out), indent_(std::move(indent)) {}

    template <typename T> void Number(const char* name, T value) {
        Field(name).append(std::to_string(value));
    }
    void Text(const char* name, const std::string& value) { Field(name).append(JsonString(value)); }
    void Rects(const char* name, const std::vector<TPodTextureRect>& rects) {
        std::string& out = Field(name);
        if (rects.empty()) {
            out.append("[]");
            return;
        }
        out.append("[\n");
        for (size_t k = 0; k < rects.size(); ++k) {
            out.append(indent_).append("  {\n");
            TTextFields fields(out, indent_ + "    ");
            RectFields(rects[k], fields);
            out.append("\n").append(indent_).append(k + 1 < rects.size() ? "  },\n" : "  }\n");
        }
        out.append(indent_).append("]");
    }

private:
    // The text before a field's value.
    std::string& Field(const char* name) {
        if (!first_) {
            out_.append(",\n");
        }
        first_ = false;
        return out_.append(indent_).append("\"").append(name).append("\": ");
    }

    std::string& out_;
    const std::string indent_;
    bool first_ = true;
};
} // namespace

nlohmann::ordered_json TextureJson(size_t index, const TPodTexture& texture, int64_t overlap) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    TDocumentFields fields(object);
    TextureFields(index, texture, overlap, fields);
    return object;
}

void AppendTextureJson(size_t index, const TPodTexture& texture, int64_t overlap,
                       std::string& out) {
    out.append("    {\n");
    TTextFields fields(out, "      ");
    TextureFields(index, texture, overlap, fields);
    out.append("\n    }");
}

// With the replace handler, invalid UTF-8 in a path or message becomes U+FFFD; the default handler
// would throw. Other non-ASCII characters are written unescaped.
std::string JsonText(const nlohmann::ordered_json& document) {
    return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

/*
 * Converts between a pack manifest's JSON text and TPackManifest, and describes textures in the
 * terms the manifest uses. Reading goes from the document's header fields to ReadEntry and
 * ReadSignature for each entry; their EJsonProblem gathers position details on the way up and
 * leaves as EStreamError through Refuse. Writing checks the pack's texts, builds the JSON, then
 * passes the result through the reader, so the reader's rules also bind the writer.
 */
#include "mods/PackManifest.h"

#include <set>
#include <utility>

#include "mods/PackFormat.h"
#include "mods/PackJson.h"
#include "mods/PackPaths.h"
#include "pbdf/PodFileInfo.h"
#include "platform/FileUtils.h"
#include "platform/StreamErrors.h"
#include "platform/TextUtils.h"

using namespace packs;

namespace {
// Shared by ReadSignature and EntryJson. These words are part of the stored format: changing one
// makes manifests already written with it unreadable.
constexpr const char* kRgb565 = "rgb565";
constexpr const char* kPaletted = "paletted";

// Being noreturn, it lets ReadPackManifest end its catch block here, so a half-filled manifest is
// never returned.
[[noreturn]] void Refuse(const std::string& reason) {
    throw EStreamError(std::string(PackManifestName) + ": " + reason);
}

// The file kind's extension, lower case and without its dot ("bl4"), or "" for no known kind.
std::string KindOf(std::string_view file) {
    const TPodFileInfo info = GetPodFileInfo(file);
    // Ext starts with the dot, which + 1 skips: ".bl4" gives "bl4".
    return info.Typ == 0 ? std::string() : std::string(info.Ext + 1);
}

TTextureSignature ReadSignature(const TJson& entry) {
    TTextureSignature signature;
    // IntegerField has bounded the value by the time it is narrowed, so the cast loses nothing as
    // long as MaxTextureSide fits in int32_t.
    signature.Width = static_cast<int32_t>(IntegerField(entry, "width", 1, MaxTextureSide));
    signature.Height = static_cast<int32_t>(IntegerField(entry, "height", 1, MaxTextureSide));
    const std::string form = StringField(entry, "form", 16, true);
    if (form == kRgb565) {
        signature.Form = TTextureForm::Rgb565;
    } else if (form == kPaletted) {
        signature.Form = TTextureForm::Paletted;
    } else {
        throw EJsonProblem("'form' must be \"rgb565\" or \"paletted\"");
    }
    for (const TJson& name : ArrayField(entry, "rectangles", MaxRectangles)) {
        // The string test must come before get_ref, which throws the library's type_error on
        // another type, and ReadPackManifest catches only EJsonProblem. The length is measured
        // after conversion, so "é" counts as one character though it takes two bytes in UTF-8.
        const std::optional<std::string> bytes =
            name.is_string() ? Utf8ToLatin1(name.get_ref<const std::string&>()) : std::nullopt;
        if (!bytes || bytes->size() > MaxRectangleName) {
            throw EJsonProblem("'rectangles' must hold names of at most " +
                               std::to_string(MaxRectangleName) + " Latin-1 characters");
        }
        signature.Rectangles.push_back(*bytes);
    }
    return signature;
}

TPackEntry ReadEntry(const TJson& entry) {
    // Without this test, find on a number or a list would come up empty and the refusal would
    // misleadingly say that 'file' is missing.
    if (!entry.is_object()) {
        throw EJsonProblem("not a JSON object");
    }
    TPackEntry result;
    result.File = StringField(entry, "file", MaxPathText, true);
    // The path is judged before anything else uses it, and the reason from PackPathProblem is
    // passed on in the message.
    if (const std::string problem = PackPathProblem(result.File); !problem.empty()) {
        throw EJsonProblem("'file' is not allowed: " + problem);
    }
    result.Kind = StringField(entry, "kind", 16, true);
    if (!SameTextAscii(result.Kind, KindOf(result.File))) {
        throw EJsonProblem("'kind' does not match the file's extension");
    }
    result.Texture = static_cast<uint32_t>(IntegerField(entry, "texture", 0, MaxTextureIndex));
    result.Signature = ReadSignature(entry);
    result.Stock = HashField(entry, "stock");
    result.New = HashField(entry, "new");
    // Only the name's length, characters and presence are checked here; whether the zip holds such
    // an image is not looked at.
    result.Image = StringField(entry, "image", MaxPathText, true);
    if (result.Image.empty()) {
        throw EJsonProblem("'image' is empty");
    }
    return result;
}

// The key under which two entries for one texture meet: letter case aside, as the game folder
// may resolve it.
std::pair<std::string, uint32_t> TextureKey(const TPackEntry& entry) {
    std::string file = entry.File;
    for (char& c : file) {
        // Adding 32 maps 'A' (65) to 'a' (97); bytes outside A to Z stay as they are.
        // "Data/City.BL4" and "data/city.bl4" with texture 3 thus share a key, while texture 4 of
        // the same file has its own. The entry itself keeps its spelling.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
    }
    return {std::move(file), entry.Texture};
}

TOrderedJson EntryJson(const TPackEntry& entry) {
    // Made an array explicitly, since a default JSON value is null and a texture without
    // rectangles would then be written as null, which ArrayField refuses.
    TOrderedJson rectangles = TOrderedJson::array();
    for (const std::string& name : entry.Signature.Rectangles) {
        // The reverse of the conversion in ReadSignature; JSON strings must be UTF-8, and dump
        // would throw on a raw Latin-1 byte above 0x7F.
        rectangles.push_back(Latin1ToUtf8(name));
    }
    return {{"file", entry.File},
            {"kind", entry.Kind},
            {"texture", entry.Texture},
            {"width", entry.Signature.Width},
            {"height", entry.Signature.Height},
            {"form", entry.Signature.Form == TTextureForm::Paletted ? kPaletted : kRgb565},
            {"rectangles", rectangles},
            {"stock", entry.Stock.Hex()},
            {"new", entry.New.Hex()},
            {"image", entry.Image}};
}
} // namespace

TTextureSignature SignatureOf(const TPodTexture& texture) {
    TTextureSignature signature;
    signature.Width = texture.Width;
    signature.Height = texture.Height;
    signature.Form = texture.IsPaletted() ? TTextureForm::Paletted : TTextureForm::Rgb565;
    // Names are gathered in the texture's own order, and the signatures' == compares them in
    // sequence, so the same names in another order make a different signature.
    for (const TPodTextureRect& rect : texture.Rects) {
        signature.Rectangles.push_back(rect.NameText());
    }
    return signature;
}

std::string DescribeSignature(const TTextureSignature& signature) {
    std::string text = std::to_string(signature.Width) + "x" + std::to_string(signature.Height) +
                       (signature.Form == TTextureForm::Paletted ? " paletted" : " RGB565");
    if (signature.Rectangles.empty()) {
        return text + ", no rectangles";
    }
    // One name gives "64x64 paletted, rectangle road.tga"; two or more take the plural and are
    // joined with commas.
    text += signature.Rectangles.size() == 1 ? ", rectangle " : ", rectangles ";
    for (size_t i = 0; i < signature.Rectangles.size(); ++i) {
        text += (i > 0 ? ", " : "") + Latin1ToUtf8(signature.Rectangles[i]);
    }
    return text;
}

std::string EntryTextureName(const std::string& file, uint32_t texture) {
    return file + ", texture " + std::to_string(texture);
}

std::string PackInfoProblem(const TPackInfo& info) {
    // The reader's own rules, on a document made of the three fields.
    TJson document = TJson::object();
    // Keys match those ReadPackManifest reads, and the limits below must stay the same as its
    // limits, or a text accepted here would be refused on reading.
    document["name"] = info.Name;
    document["author"] = info.Author;
    document["description"] = info.Description;
    try {
        (void)document.dump(); // refuses text that is not UTF-8
        // StringField looks at length and control bytes but not at encoding, hence the dump before
        // it. An empty author or description passes; an empty name does not.
        if (StringField(document, "name", MaxTextText, true).empty()) {
            return "the pack's name is empty";
        }
        (void)StringField(document, "author", MaxTextText, false);
        (void)StringField(document, "description", MaxDescriptionText, false, true);
    } catch (const nlohmann::json::type_error&) {
        return "the pack's name, author and description must be UTF-8 text";
    } catch (const EJsonProblem& e) {
        // The message already begins with the quoted key, so the result reads "the pack's 'name'
        // holds a control character".
        return std::string("the pack's ") + e.what();
    }
    return {};
}

TPackManifest ReadPackManifest(std::string_view text) {
    TPackManifest manifest;
    try {
        const TJson document = ParseJsonObject(text, MaxManifestBytes);
        // Format and version are settled before the other fields, so that a foreign document or
        // another version is refused for that reason and not for some field it lacks or shapes
        // differently.
        if (StringField(document, "format", 64, true) != PackFormatTag) {
            throw EJsonProblem(std::string("'format' is not \"") + PackFormatTag +
                               "\" (not a mod pack manifest)");
        }
        const int64_t version = IntegerField(document, "version", 1, INT32_MAX);
        if (version != PackFormatVersion) {
            throw EJsonProblem("format version " + std::to_string(version) +
                               " (made by a newer Velvane; this one reads version " +
                               std::to_string(PackFormatVersion) + ")");
        }
        manifest.Info.Name = StringField(document, "name", MaxTextText, true);
        if (manifest.Info.Name.empty()) {
            throw EJsonProblem("'name' is empty");
        }
        manifest.Info.Author = StringField(document, "author", MaxTextText, false);
        manifest.Info.Description =
            StringField(document, "description", MaxDescriptionText, false, true);
        const TJson& entries = ArrayField(document, "entries", MaxPackEntries);
        if (entries.empty()) {
            throw EJsonProblem("'entries' is empty");
        }
        std::set<std::pair<std::string, uint32_t>> seen;
        // The count was bounded by ArrayField just above, so the text can't force an arbitrarily
        // large reservation.
        manifest.Entries.reserve(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            try {
                manifest.Entries.push_back(ReadEntry(entries[i]));
            } catch (const EJsonProblem& e) {
                // Counted from 1 for the reader of the message: a first entry without its path
                // ends up as "velvane-pack.json: entry 1: 'file' is missing".
                throw EJsonProblem("entry " + std::to_string(i + 1) + ": " + e.what());
            }
            const TPackEntry& entry = manifest.Entries.back();
            // insert reports false when the key is already there. One texture may appear only
            // once, as two entries would give it two different results; several textures of one
            // file are fine.
            if (!seen.insert(TextureKey(entry)).second) {
                throw EJsonProblem("two entries for " +
                                   EntryTextureName(entry.File, entry.Texture));
            }
        }
    } catch (const EJsonProblem& e) {
        Refuse(e.what());
    }
    return manifest;
}

std::string WritePackManifest(const TPackManifest& manifest) {
    // Checked first so that a bad name, author or description gets its own message; an encoding
    // error from JsonText further down then comes from an entry's strings.
    if (const std::string problem = PackInfoProblem(manifest.Info); !problem.empty()) {
        throw EStreamError(problem);
    }
    TOrderedJson entries = TOrderedJson::array();
    for (const TPackEntry& entry : manifest.Entries) {
        entries.push_back(EntryJson(entry));
    }
    // An ordered document, so the text lists the keys as written here, with the entries last.
    const TOrderedJson document = {{"format", PackFormatTag},
                                   {"version", PackFormatVersion},
                                   {"name", manifest.Info.Name},
                                   {"author", manifest.Info.Author},
                                   {"description", manifest.Info.Description},
                                   {"entries", entries}};
    std::string text;
    try {
        text = JsonText(document);
    } catch (const nlohmann::json::type_error&) {
        throw EStreamError("a data file's name is not UTF-8 text");
    }
    // What is written must read back: the reader's checks of paths, sizes and counts.
    (void)ReadPackManifest(text);
    // Reached only once the reader has accepted the text; a refusal leaves as its EStreamError,
    // with the manifest's file name in front. This also catches duplicate textures and an empty
    // entry list, which nothing above tests.
    return text;
}

/*
 * Carries exported regions through a JSON file and back. For an export, PlanRegionFiles picks the
 * rectangles and their image names, and RegionManifestText writes that list out. For an import,
 * ReadRegionManifest loads, parses and checks the text against the textures at hand and returns
 * the same kind of list. Writer and reader share the constants, PixelForm and the name conversion,
 * so a change to one side's keys or values must be made on the other too.
 */
#include "textures/RegionManifest.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string_view>
#include <system_error>

#include "platform/FileUtils.h"
#include "platform/MemoryStream.h"
#include "platform/SafeFileNames.h"
#include "platform/StreamErrors.h"
#include "platform/TextUtils.h"

namespace {
using TJson = nlohmann::ordered_json;

// These three texts are both written and compared on reading, so changing one makes manifests
// already on disk unreadable.
constexpr const char* kFormatName = "velvane-regions";
constexpr const char* kRgb565 = "RGB565";
constexpr const char* kPaletted = "paletted";
// Objects and arrays nest three deep in a manifest; deeper nesting is not one.
constexpr int kMaxDepth = 8;

// A braced list of pairs that start with a text becomes a JSON object, and TJson keeps the keys in
// the order given here. Entry checks the same four keys.
TJson RegionJson(const TTextureRegion& r) {
    return {{"left", r.Left}, {"top", r.Top}, {"width", r.Width}, {"height", r.Height}};
}

TJson EdgesJson(const TPodTextureRect& r) {
    return {{"left", r.Left}, {"top", r.Top}, {"right", r.Right}, {"bottom", r.Bottom}};
}

const char* PixelForm(const TPodTexture& texture) {
    return texture.IsPaletted() ? kPaletted : kRgb565;
}

// Checks one manifest; its faults name the manifest and where in it they are.
class TManifestReader {
public:
    // Keeps references only, so path and textures must outlive the reader.
    TManifestReader(const std::string& path, const TPodTextures& textures)
        : path_(path), textures_(textures) {}

    // The format is checked before the version, so some other JSON file is reported as no manifest
    // rather than as one of a wrong version. The first fault ends the reading, and no partial list
    // is returned.
    std::vector<TRegionFile> Read() {
        const TJson doc = Parse(Load());
        if (!doc.is_object()) {
            Fault("", "is not a region manifest (not a JSON object)");
        }
        const TJson* format = Member(doc, "format");
        if (format == nullptr || *format != kFormatName) {
            Fault("", std::string("is not a region manifest (its \"format\" is not \"") +
                          kFormatName + "\")");
        }
        const uint64_t version = Number(doc, "version", "");
        if (version != RegionManifestVersion) {
            Fault("", "has version " + std::to_string(version) + "; this program reads version " +
                          std::to_string(RegionManifestVersion));
        }
        const TJson* regions = Member(doc, "regions");
        if (regions == nullptr || !regions->is_array()) {
            Fault("", "has no \"regions\" list");
        }
        std::vector<TRegionFile> files;
        files.reserve(regions->size());
        // One set of names serves the whole list, so a repeated image name is found even when the
        // two entries belong to different textures.
        TSafeFileNames names;
        for (size_t i = 0; i < regions->size(); ++i) {
            files.push_back(Entry((*regions)[i], "regions[" + std::to_string(i) + "]", names));
        }
        return files;
    }

private:
    // It never returns, and the callers rely on that: they use a pointer or an index right after
    // the check that would have ended here. An empty where means the manifest as a whole.
    [[noreturn]] void Fault(const std::string& where, const std::string& text) const {
        throw EStreamError::NamingFile(
            "Region manifest " + path_ + (where.empty() ? "" : ", " + where) + ": " + text, path_);
    }

    std::string Load() const {
        std::error_code ec;
        const std::filesystem::path path = Utf8Path(path_);
        const auto status = std::filesystem::status(path, ec);
        // A missing file can be told by the status alone, so the reason is filled in when ec holds
        // none.
        if (ec || !std::filesystem::exists(status)) {
            throw EStreamError::NamingFile(
                "Cannot open file " + path_, path_,
                ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory));
        }
        // A FIFO or device would block or never end; a manifest is a plain file.
        if (!std::filesystem::is_regular_file(status)) {
            Fault("", "is not a regular file");
        }
        // The size is asked before any byte is loaded, so an oversized file costs no memory.
        // Exactly 67108864 bytes still pass.
        const auto size = std::filesystem::file_size(path, ec);
        if (ec || size > static_cast<uintmax_t>(MaxRegionManifestBytes)) {
            Fault("", "is larger than " + std::to_string(MaxRegionManifestBytes) + " bytes");
        }
        TMemoryStream bytes;
        bytes.LoadFromFile(path_);
        return std::string(reinterpret_cast<const char*>(bytes.Memory()),
                           static_cast<size_t>(bytes.Size()));
    }

    TJson Parse(const std::string& text) const {
        try {
            // The parser calls this as it goes, so nesting past the limit stops it at once instead
            // of after the whole tree is built. The error raised is not a parse_error and passes
            // the catch below unchanged. Returning true keeps the value.
            const TJson::parser_callback_t limitDepth = [this](int depth, TJson::parse_event_t,
                                                               TJson&) {
                if (depth > kMaxDepth) {
                    Fault("", "is not a region manifest (nested too deep)");
                }
                return true;
            };
            return TJson::parse(text, limitDepth);
        } catch (const TJson::parse_error& e) {
            Fault("", "is not valid JSON (at byte " + std::to_string(e.byte) + ")");
        }
    }

    // The pointer leads into object and is good only while the parsed document lives. Null means
    // that the key is absent.
    static const TJson* Member(const TJson& object, const char* key) {
        const auto it = object.find(key);
        return it == object.end() ? nullptr : &*it;
    }

    uint64_t Number(const TJson& object, const char* key, const std::string& where) const {
        const TJson* value = Member(object, key);
        // The parser stores a plain 7 as unsigned and anything with a minus sign as signed, so
        // only signed values need the test against 0. 1.0 and 1e2 count as floating point and are
        // refused, as are integers too large for 64 bits.
        if (value == nullptr || !value->is_number_integer() ||
            (!value->is_number_unsigned() && value->get<int64_t>() < 0)) {
            Fault(where, std::string("\"") + key + "\" is not a number of 0 or more");
        }
        return value->get<uint64_t>();
    }

    std::string Text(const TJson& object, const char* key, const std::string& where) const {
        const TJson* value = Member(object, key);
        if (value == nullptr || !value->is_string()) {
            Fault(where, std::string("\"") + key + "\" is not a text");
        }
        return value->get<std::string>();
    }

    // Whether object holds the keys with these values (numbers as numbers).
    template <size_t N>
    bool Holds(const TJson& object, const char* const (&keys)[N], const int64_t (&values)[N],
               const std::string& where) const {
        if (!object.is_object()) {
            return false;
        }
        for (size_t k = 0; k < N; ++k) {
            // An absent or malformed number raises an error from Number that names the key; only a
            // well-formed number with another value gives false, which the caller words itself.
            if (Number(object, keys[k], where) != static_cast<uint64_t>(values[k])) {
                return false;
            }
        }
        return true;
    }

    // The two indices come first because the later checks look up the rectangle through them.
    // Name, edges, region and pixel form are only compared with that rectangle, which catches a
    // manifest that belongs to different content.
    TRegionFile Entry(const TJson& entry, const std::string& where, TSafeFileNames& names) const {
        if (!entry.is_object()) {
            Fault(where, "is not an object");
        }
        TRegionFile file;
        file.Texture = Number(entry, "texture", where);
        // Checked before it is used as an index: with 2 textures, 0 and 1 pass and 2 is refused.
        if (file.Texture >= textures_.size()) {
            Fault(where, "texture " + std::to_string(file.Texture) + " is not in the file (" +
                             std::to_string(textures_.size()) + " textures)");
        }
        const TPodTexture& texture = textures_[file.Texture];
        file.Rect = Number(entry, "rect", where);
        if (file.Rect >= texture.Rects.size()) {
            Fault(where, "texture " + std::to_string(file.Texture) + " has no rectangle " +
                             std::to_string(file.Rect) + " (" +
                             std::to_string(texture.Rects.size()) + " rectangles)");
        }
        const TPodTextureRect& rect = texture.Rects[file.Rect];
        const std::string rectName = "rectangle " + std::to_string(file.Rect) + " of texture " +
                                     std::to_string(file.Texture);
        // The stored name goes through the same conversion as in RegionManifestText, so both sides
        // are compared as UTF-8.
        if (Text(entry, "name", where) != Latin1ToUtf8(rect.NameText())) {
            Fault(where, "the name is not that of " + rectName + " (\"" +
                             Latin1DisplayText(rect.NameText()) + "\")");
        }
        const TJson* edges = Member(entry, "edges");
        if (edges == nullptr ||
            !Holds(*edges, {"left", "top", "right", "bottom"},
                   {rect.Left, rect.Top, rect.Right, rect.Bottom}, where + ".edges")) {
            Fault(where, "the edges are not those of " + rectName);
        }
        // The region handed on is computed from the rectangle, never taken from the manifest, so
        // an edited number there can only cause a refusal.
        file.Region = RectangleRegion(texture, rect);
        const TTextureRegion& r = file.Region;
        const TJson* region = Member(entry, "region");
        if (region == nullptr || !Holds(*region, {"left", "top", "width", "height"},
                                        {r.Left, r.Top, r.Width, r.Height}, where + ".region")) {
            Fault(where, "the region is not the " + std::to_string(r.Width) + "x" +
                             std::to_string(r.Height) + " pixels at " + std::to_string(r.Left) +
                             "," + std::to_string(r.Top) + " that " + rectName + " covers");
        }
        if (Text(entry, "pixels", where) != PixelForm(texture)) {
            Fault(where,
                  std::string("the pixel form is not the texture's (") + PixelForm(texture) + ")");
        }
        file.File = Text(entry, "file", where);
        // Built by appending: GCC's -Wrestrict mistakes a chain of sums for overlap.
        std::string shown(1, '"');
        shown.append(Utf8DisplayText(file.File)).append(1, '"');
        // A name without a known image extension gives no format; the check below ends such an
        // entry before format is dereferenced.
        const std::optional<TImageFormat> format = ImageFormatOfFileName(file.File);
        if (!IsSafeFileName(file.File) || !format) {
            Fault(where, shown + " is not an image name an export gives (a plain .tga, .bmp or "
                                 ".png name inside the folder)");
        }
        // Claim comes after the other checks of the name and fails when an earlier entry holds it.
        if (!names.Claim(file.File)) {
            Fault(where, shown + " is named twice");
        }
        file.Format = *format;
        return file;
    }

    const std::string& path_;
    const TPodTextures& textures_;
};
} // namespace

// Only the last four characters are tested: "lane_a.tga" gives "lane_a", while a bare ".tga" stays
// whole because its stem would be empty. The result is a view into name's characters and must not
// outlive them.
std::string_view RegionNameStem(std::string_view name) {
    if (name.size() > 4 && ImageFormatOfFileName(name.substr(name.size() - 4))) {
        return name.substr(0, name.size() - 4);
    }
    return name;
}

std::vector<TRegionFile> PlanRegionFiles(const std::string& podFile, const TPodTextures& textures,
                                         TImageFormat format,
                                         std::vector<std::pair<size_t, size_t>>* skipped) {
    TSafeFileNames names;
    // The manifest's own name is taken first, so no image can be given it and overwrite the
    // manifest in the same folder.
    names.Claim(ExtractFileName(RegionManifestPath("", podFile)));
    std::vector<TRegionFile> files;
    for (size_t t = 0; t < textures.size(); ++t) {
        const TPodTexture& texture = textures[t];
        for (size_t r = 0; r < texture.Rects.size(); ++r) {
            const TTextureRegion region = RectangleRegion(texture, texture.Rects[r]);
            if (region.Empty()) {
                if (skipped != nullptr) {
                    skipped->emplace_back(t, r);
                }
                continue;
            }
            // Held in a local because NameText returns a temporary and RegionNameStem a view into
            // it.
            const std::string name = texture.Rects[r].NameText();
            // t and r are places in the full lists, so a skipped rectangle leaves a gap: when
            // rectangle 1 covers nothing, the entries carry 0 and 2.
            files.push_back({names.Add(RegionNameStem(name), ImageFormatExtension(format)), format,
                             t, r, region});
        }
    }
    return files;
}

// Either slash counts as an ending: "out" and "a.tga" give "out/a.tga", and "out\" keeps its
// backslash.
std::string RegionImagePath(const std::string& folder, const std::string& file) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/' && path.back() != '\\') {
        path += '/';
    }
    return path + file;
}

// The extension stays in the name: "out" and "data/city.bl4" give "out/city.bl4.regions.json".
std::string RegionManifestPath(const std::string& folder, const std::string& podFile) {
    return RegionImagePath(folder, ExtractFileName(podFile) + ".regions.json");
}

std::string RegionManifestText(const std::string& podFile, const TPodTextures& textures,
                               const std::vector<TRegionFile>& files) {
    // Made an array from the start, so an export without regions writes an empty list, which Read
    // accepts, and not null, which it refuses.
    TJson regions = TJson::array();
    for (const TRegionFile& f : files) {
        // at() raises an error when files was planned for other textures and an index does not
        // fit.
        const TPodTexture& texture = textures.at(f.Texture);
        const TPodTextureRect& rect = texture.Rects.at(f.Rect);
        regions.push_back({{"file", f.File},
                           {"texture", f.Texture},
                           {"rect", f.Rect},
                           {"name", Latin1ToUtf8(rect.NameText())},
                           {"edges", EdgesJson(rect)},
                           {"region", RegionJson(f.Region)},
                           {"pixels", PixelForm(texture)}});
    }
    // Read does not look at "file", so a renamed PBDF file does not make its manifest invalid.
    const TJson doc = {{"format", kFormatName},
                       {"version", RegionManifestVersion},
                       {"file", ExtractFileName(podFile)},
                       {"regions", regions}};
    // Names are UTF-8; a file name that is not is written with replacement characters.
    return doc.dump(2, ' ', false, TJson::error_handler_t::replace) + "\n";
}

// The reader lives for this one call, well within the life of the references it keeps.
std::vector<TRegionFile> ReadRegionManifest(const std::string& path, const TPodTextures& textures) {
    return TManifestReader(path, textures).Read();
}

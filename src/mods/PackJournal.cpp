/*
 * Keeps the record of applied packs in a folder inside the game folder: the committed journal, the
 * intent of an operation under way, texture bytes named by their digest, and manifests named by
 * pack id. The object holds just the game folder's path, so each call goes to the disk anew. A
 * missing journal or intent is a normal state, while malformed content raises one error that names
 * the file. Collect deletes kept files that neither the journal nor the intent passed to it refers
 * to, so a pending intent has to be passed or its bytes may be lost.
 */
#include "mods/PackJournal.h"

#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "mods/PackFormat.h"
#include "mods/PackJson.h"
#include "mods/PackManifest.h"
#include "mods/PackPaths.h"
#include "platform/FileStream.h"
#include "platform/FileUtils.h"
#include "platform/PendingFile.h"
#include "platform/SafeFileWriter.h"
#include "platform/StreamErrors.h"

namespace fs = std::filesystem;
using namespace packs;

namespace {
constexpr const char* kJournalFile = "journal.json";
constexpr const char* kIntentFile = "intent.json";
constexpr const char* kBytesFolder = "bytes";
constexpr const char* kPacksFolder = "packs";
// PackId cuts to this length, Read demands it and Collect recognises manifests by it, so the three
// must agree.
constexpr size_t kIdDigits = 16;

// Asks for the exact length: 16 digits and ".json" make 21 characters. Capital A to F is refused.
// The size test comes first, which keeps name[i] in range below.
bool IsHexName(std::string_view name, size_t digits, std::string_view suffix) {
    if (name.size() != digits + suffix.size() || !name.ends_with(suffix)) {
        return false;
    }
    for (size_t i = 0; i < digits; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

[[noreturn]] void Damaged(const std::string& file, const std::string& reason) {
    // The file is given apart from the text as well, so a handler can ask the error for it through
    // NamedFile.
    throw EStreamError::NamingFile(file + ": damaged journal of mod packs (" + reason + ")", file);
}

// The file's bytes, or none when there is no such file. Raises EStreamError naming it when it is
// something else than a regular file (a link is not followed) or larger than maxBytes.
std::optional<std::string> ReadBounded(const std::string& file, int64_t maxBytes) {
    std::error_code ec;
    // Looks at the link itself and not at its target, so a link fails the regular-file test below.
    const fs::file_status status = fs::symlink_status(Utf8Path(file), ec);
    if (ec || !fs::exists(status)) {
        return std::nullopt;
    }
    if (!fs::is_regular_file(status)) {
        Damaged(file, "not a regular file");
    }
    TFileStream in(file, TFileStream::fmOpenRead);
    const int64_t size = in.FileSize64();
    if (size > maxBytes) {
        Damaged(file, "larger than " + std::to_string(maxBytes) + " bytes");
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    // The journal's limit, 64 MiB, is far below what an int32_t holds, so the cast keeps the size
    // of the text files read here.
    in.ReadBuffer(bytes.data(), static_cast<int32_t>(size));
    return bytes;
}

// Replaces the whole file in one go through the safe writer. The size must fit an int32_t.
void WriteDurably(const std::string& file, const void* data, size_t size) {
    TSafeFileWriter out(file);
    out.WriteBuffer(data, static_cast<int32_t>(size));
    out.Commit();
}

// The folder, made when missing; raises when something else than a folder has its name.
void MakeFolder(const std::string& folder) {
    std::error_code ec;
    // The result is not looked at, because a folder that exists already is fine; the status read
    // next decides. One level is made, so the parent must exist.
    fs::create_directory(Utf8Path(folder), ec);
    const fs::file_status status = fs::symlink_status(Utf8Path(folder), ec);
    if (!fs::is_directory(status)) {
        throw EStreamError::NamingFile(
            "Cannot create folder " + folder +
                (fs::exists(status) ? " (a file or a link has its name)" : ""),
            folder, ec);
    }
}

// The journal calls its two digests before and after, the intent from and to; the keys are passed
// in so both can share this form.
packs::TOrderedJson EntryJson(const std::string& file, uint32_t texture, const char* fromKey,
                              const TSha256& from, const char* toKey, const TSha256& to) {
    return {{"file", file}, {"texture", texture}, {fromKey, from.Hex()}, {toKey, to.Hex()}};
}

// A file and texture of the journal, checked as a pack's are.
std::pair<std::string, uint32_t> ReadTextureRef(const TJson& entry) {
    if (!entry.is_object()) {
        throw EJsonProblem("an entry is not a JSON object");
    }
    std::string file = StringField(entry, "file", MaxPathText, true);
    // The path will be looked up in the game folder later, so it has to meet the same rules as a
    // path in a manifest.
    if (const std::string problem = PackPathProblem(file); !problem.empty()) {
        throw EJsonProblem("'file' is not allowed: " + problem);
    }
    // The range ends at 1048576, so the cast to 32 bits loses nothing.
    const auto texture = static_cast<uint32_t>(IntegerField(entry, "texture", 0, MaxTextureIndex));
    return {std::move(file), texture};
}

void CheckFormat(const TJson& document, const char* tag) {
    // The tag keeps a journal from being read as an intent or the reverse. A version of 2 is
    // within the range allowed for the field and is then refused by the comparison.
    if (StringField(document, "format", 64, true) != tag ||
        IntegerField(document, "version", 1, INT32_MAX) != JournalFormatVersion) {
        throw EJsonProblem(std::string("not a ") + tag + " of version " +
                           std::to_string(JournalFormatVersion));
    }
}

std::string PackNameField(const TJson& pack) {
    std::string name = StringField(pack, "name", MaxTextText, true);
    // Packs are found by name, so a nameless one is refused.
    if (name.empty()) {
        throw EJsonProblem("'name' is empty");
    }
    return name;
}
} // namespace

// Gives the first match; Read refuses a second pack of the same name, so a journal from disk has
// at most one. The pointer lasts until Packs changes.
const TJournalPack* TJournal::Find(const std::string& name) const {
    for (const TJournalPack& pack : Packs) {
        if (pack.Name == name) {
            return &pack;
        }
    }
    return nullptr;
}

TPackJournal::TPackJournal(std::string gameFolder) : gameFolder_(std::move(gameFolder)) {}

// An empty name gives the journal's folder itself. "/games/x" with "journal.json" gives
// "/games/x/.velvane/journal.json", and a slash already at the end of the game folder is not
// doubled.
std::string TPackJournal::Path(const std::string& name) const {
    std::string path = gameFolder_;
    if (!path.empty() && path.back() != '/' && path.back() != '\\') {
        path += '/';
    }
    path += JournalFolder;
    return name.empty() ? path : path + "/" + name;
}

void TPackJournal::MakeFolders() const {
    // The outer folder first, since MakeFolder makes one level at a time.
    MakeFolder(Path(""));
    MakeFolder(Path(kBytesFolder));
    MakeFolder(Path(kPacksFolder));
}

// Without a journal file the result is an empty journal, the state of a folder no pack was applied
// to. A problem in the JSON is turned into the damaged-journal error, so a half-read journal is
// not returned.
TJournal TPackJournal::Read() const {
    const std::string file = Path(kJournalFile);
    TJournal journal;
    const std::optional<std::string> text = ReadBounded(file, MaxJournalBytes);
    if (!text) {
        return journal;
    }
    try {
        const TJson document = ParseJsonObject(*text, MaxJournalBytes);
        CheckFormat(document, JournalFormatTag);
        journal.Serial = static_cast<uint64_t>(IntegerField(document, "serial", 0, INT64_MAX));
        std::set<std::string> names;
        for (const TJson& pack : ArrayField(document, "packs", MaxAppliedPacks)) {
            if (!pack.is_object()) {
                throw EJsonProblem("a pack is not a JSON object");
            }
            TJournalPack read;
            read.Id = StringField(pack, "id", kIdDigits, true);
            // The id becomes a file name in the packs folder, and StringField bounds its length
            // from above only; this test fixes the length and the characters.
            if (!IsHexName(read.Id, kIdDigits, "")) {
                throw EJsonProblem("'id' must be 16 hexadecimal digits");
            }
            read.Name = PackNameField(pack);
            // Find would return just the first of two packs with one name, leaving the other out
            // of reach.
            if (!names.insert(read.Name).second) {
                throw EJsonProblem("two packs named " + read.Name);
            }
            for (const TJson& entry : ArrayField(pack, "entries", MaxPackEntries)) {
                auto [path, texture] = ReadTextureRef(entry);
                read.Entries.push_back({std::move(path), texture, HashField(entry, "before"),
                                        HashField(entry, "after")});
            }
            journal.Packs.push_back(std::move(read));
        }
    } catch (const EJsonProblem& e) {
        Damaged(file, e.what());
    }
    return journal;
}

// Writes the journal given as the new whole content; nothing is merged with the file on disk and
// the serial is stored as it comes.
void TPackJournal::Commit(const TJournal& journal) const {
    MakeFolders();
    TOrderedJson packs = TOrderedJson::array();
    // The order of the packs is kept, and it matters: PackThatWrote searches from the end to find
    // the latest pack.
    for (const TJournalPack& pack : journal.Packs) {
        TOrderedJson entries = TOrderedJson::array();
        for (const TJournalEntry& e : pack.Entries) {
            entries.push_back(EntryJson(e.File, e.Texture, "before", e.Before, "after", e.After));
        }
        packs.push_back({{"id", pack.Id}, {"name", pack.Name}, {"entries", entries}});
    }
    // The keys and ranges must stay in step with Read, which refuses a document that lacks what it
    // asks for.
    const std::string text = JsonText({{"format", JournalFormatTag},
                                       {"version", JournalFormatVersion},
                                       {"serial", journal.Serial},
                                       {"packs", packs}});
    WriteDurably(Path(kJournalFile), text.data(), text.size());
}

// None means that no operation was left pending. A damaged intent raises instead, so it is not
// mistaken for that case.
std::optional<TJournalIntent> TPackJournal::ReadIntent() const {
    const std::string file = Path(kIntentFile);
    const std::optional<std::string> text = ReadBounded(file, MaxJournalBytes);
    if (!text) {
        return std::nullopt;
    }
    TJournalIntent intent;
    try {
        const TJson document = ParseJsonObject(*text, MaxJournalBytes);
        CheckFormat(document, IntentFormatTag);
        intent.Operation = StringField(document, "operation", 16, true);
        if (intent.Operation != "apply" && intent.Operation != "remove") {
            throw EJsonProblem("'operation' must be \"apply\" or \"remove\"");
        }
        intent.PackName = PackNameField(document);
        // Starts at 1, where the journal's serial may be 0.
        intent.Serial = static_cast<uint64_t>(IntegerField(document, "serial", 1, INT64_MAX));
        for (const TJson& change : ArrayField(document, "changes", MaxPackEntries)) {
            auto [path, texture] = ReadTextureRef(change);
            intent.Changes.push_back(
                {std::move(path), texture, HashField(change, "from"), HashField(change, "to")});
        }
    } catch (const EJsonProblem& e) {
        Damaged(file, e.what());
    }
    return intent;
}

// ReadIntent sets the terms for what is passed in: the operation is "apply" or "remove", the pack
// name is not empty, the serial is at least 1 and there are no more than MaxPackEntries changes.
void TPackJournal::WriteIntent(const TJournalIntent& intent) const {
    MakeFolders();
    TOrderedJson changes = TOrderedJson::array();
    for (const TJournalChange& c : intent.Changes) {
        changes.push_back(EntryJson(c.File, c.Texture, "from", c.From, "to", c.To));
    }
    const std::string text = JsonText({{"format", IntentFormatTag},
                                       {"version", JournalFormatVersion},
                                       {"operation", intent.Operation},
                                       {"name", intent.PackName},
                                       {"serial", intent.Serial},
                                       {"changes", changes}});
    WriteDurably(Path(kIntentFile), text.data(), text.size());
}

void TPackJournal::RemoveIntent() const {
    std::error_code ec;
    // An intent that is not there is no error for remove, so calling this twice does no harm.
    fs::remove(Utf8Path(Path(kIntentFile)), ec);
    if (ec) {
        throw EStreamError::NamingFile("Cannot remove " + Path(kIntentFile), Path(kIntentFile), ec);
    }
    // The removal has to reach the disk too; an intent that came back after a power failure would
    // look like an operation still pending.
    FlushFolder(Path(""));
}

// Stores a texture's bytes under their own digest, so equal bytes from several textures or packs
// share one file, and keeping them again costs a read and no write.
void TPackJournal::KeepBytes(const TTextureBytes& bytes) const {
    const TSha256 digest = TextureBytesHash(bytes);
    const std::string file = Path(kBytesFolder) + "/" + digest.Hex() + ".bin";
    // Kept already (by an earlier pack, or a run cut short): written again only when damaged.
    const int64_t size = static_cast<int64_t>(bytes.Pixels.Size()) + bytes.Palette.Size();
    try {
        // The limit is the exact size wanted. A longer file raises and is written anew, and a
        // shorter one fails the digest comparison.
        const std::optional<std::string> kept = ReadBounded(file, size);
        if (kept &&
            Sha256Of(reinterpret_cast<const uint8_t*>(kept->data()), kept->size()) == digest) {
            return;
        }
    } catch (const EStreamError&) {
        // Something else has the name: the writer below replaces a file, or says why it cannot.
    }
    MakeFolders();
    TSafeFileWriter out(file);
    // Pixels first, then the palette, with nothing between them: KeptBytes splits the file by this
    // order, and the digest in its name covers both in the same order.
    out.WriteBuffer(bytes.Pixels.Memory(), bytes.Pixels.Size());
    if (bytes.Palette.Size() > 0) {
        out.WriteBuffer(bytes.Palette.Memory(), bytes.Palette.Size());
    }
    out.Commit();
}

// The file does not say where the pixels end, so the texture supplies the sizes. With 4096 pixel
// bytes and a palette the file must have 4864 bytes: 0 to 4095 are pixels, 4096 to 4863 the
// palette.
TTextureBytes TPackJournal::KeptBytes(const TSha256& digest, const TPodTexture& texture) const {
    const std::string file = Path(kBytesFolder) + "/" + digest.Hex() + ".bin";
    const int64_t pixels = texture.PixelBytes();
    const int32_t palette = texture.IsPaletted() ? 768 : 0;
    const std::optional<std::string> kept = ReadBounded(file, pixels + palette);
    if (!kept) {
        // Missing bytes are damage here and not an empty result, because the caller needs them to
        // restore the texture.
        Damaged(file, "missing");
    }
    // The exact size is required as well as the digest, so the split below stays inside the
    // buffer.
    if (static_cast<int64_t>(kept->size()) != pixels + palette ||
        Sha256Of(reinterpret_cast<const uint8_t*>(kept->data()), kept->size()) != digest) {
        Damaged(file, "not the bytes it is named for");
    }
    TTextureBytes bytes;
    bytes.Pixels.WriteBuffer(kept->data(), static_cast<int32_t>(pixels));
    if (palette > 0) {
        bytes.Palette.WriteBuffer(kept->data() + pixels, palette);
    }
    // Writing left the positions at the end; they go back to the start for whoever reads the bytes
    // next.
    bytes.Pixels.SetPosition(0);
    bytes.Palette.SetPosition(0);
    return bytes;
}

// The id should come from PackId: Collect keeps or removes a manifest by that form of name.
void TPackJournal::KeepManifest(const std::string& id, const std::string& text) const {
    MakeFolders();
    WriteDurably(Path(kPacksFolder) + "/" + id + ".json", text.data(), text.size());
}

std::optional<std::string> TPackJournal::KeptManifest(const std::string& id) const {
    try {
        return ReadBounded(Path(kPacksFolder) + "/" + id + ".json", MaxManifestBytes);
    } catch (const EStreamError&) {
        // Unlike the journal itself, a kept manifest that is too large or cannot be read counts as
        // absent and does not stop the caller.
        return std::nullopt;
    }
}

// Builds the set of names still needed, then clears the two folders of the rest. Failures to list
// or delete are not raised, as a leftover file just takes up space until a later call.
void TPackJournal::Collect(const TJournal& journal, const TJournalIntent* intent) const {
    std::set<std::string> keep;
    for (const TJournalPack& pack : journal.Packs) {
        keep.insert(pack.Id + ".json");
        for (const TJournalEntry& entry : pack.Entries) {
            // Only Before is needed to take a pack off again. With one pack changing A to B and a
            // later one B to C, A and B are kept, and C is not.
            keep.insert(entry.Before.Hex() + ".bin");
        }
    }
    // A pending operation may yet be finished or undone, so the bytes of both sides stay.
    if (intent != nullptr) {
        for (const TJournalChange& change : intent->Changes) {
            keep.insert(change.From.Hex() + ".bin");
            keep.insert(change.To.Hex() + ".bin");
        }
    }
    // Only names of the journal's own form are removed; anything else is left as it is.
    const std::pair<const char*, std::pair<size_t, const char*>> folders[] = {
        {kBytesFolder, {64, ".bin"}}, {kPacksFolder, {kIdDigits, ".json"}}};
    for (const auto& [folder, form] : folders) {
        std::error_code ec;
        const fs::path path = Utf8Path(Path(folder));
        // A missing folder is passed over, and so is a link standing in its place, so nothing is
        // deleted behind a link.
        if (!fs::is_directory(fs::symlink_status(path, ec))) {
            continue;
        }
        // Gathered first and deleted afterwards, because it is unspecified whether a running
        // directory walk notices files removed meanwhile.
        std::vector<fs::path> unused;
        for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = Utf8Text(it->path().filename());
            // One set serves both folders, since the endings .bin and .json keep their names
            // apart.
            if (IsHexName(name, form.first, form.second) && !keep.contains(name)) {
                unused.push_back(it->path());
            }
        }
        for (const fs::path& file : unused) {
            fs::remove(file, ec);
        }
        if (!unused.empty()) {
            FlushFolder(Utf8Text(path));
        }
    }
}

// The first 16 of the 64 hexadecimal digits of the text's SHA-256. The same text gives the same id
// each time, while a change of a single space gives another, so the text must be passed exactly as
// the zip holds it.
std::string TPackJournal::PackId(const std::string& manifestText) {
    return Sha256Of(reinterpret_cast<const uint8_t*>(manifestText.data()), manifestText.size())
        .Hex()
        .substr(0, kIdDigits);
}

/*
 * Sorts a pack's entries into the four states by comparing the textures of the game folder with
 * the signatures and digests of the manifest. CheckAgainstJournal groups the entries by data file,
 * opens that file for the whole group and passes usable entries to CheckEntry, which consults the
 * journal to tell another pack's change from an unknown one. A file that cannot be opened or saved
 * is recorded as the refusal of its entries instead of ending the check, so the other files are
 * still examined. Nothing is written to the game folder here.
 */
#include "mods/PackCheck.h"

#include <map>
#include <set>
#include <utility>

#include "mods/PackGameFiles.h"
#include "mods/PackMessages.h"
#include "mods/PackPaths.h"
#include "mods/PackTransaction.h"

namespace {
std::string Quoted(const std::string& name) {
    return "\"" + name + "\"";
}

// The applied pack that wrote digest into the texture, or null.
const TJournalPack* PackThatWrote(const TJournal& journal, const std::string& file,
                                  uint32_t texture, const TSha256& digest) {
    // Walks from the last pack to the first, so when two packs left the same digest in a texture,
    // the later one is named. The result points into journal and is good while its Packs stay
    // unchanged.
    for (auto pack = journal.Packs.rbegin(); pack != journal.Packs.rend(); ++pack) {
        for (const TJournalEntry& entry : pack->Entries) {
            if (entry.Texture == texture && entry.File == file && entry.After == digest) {
                return &*pack;
            }
        }
    }
    return nullptr;
}

// May follow a state set earlier: an entry already marked Applies or Conflict becomes Cannot.
void Refuse(TEntryCheck& check, const std::string& reason) {
    check.State = TEntryState::Cannot;
    check.Reason = reason;
}

// Checks one entry against its opened file.
void CheckEntry(const TPackArchive& pack, size_t index, TGameFile& file, const TJournal& journal,
                TEntryCheck& check) {
    const TPackEntry& entry = pack.Manifest().Entries[index];
    const std::string& name = check.Texture;
    // Indices count from 0, so a file of 4 textures takes 0 to 3. Tested here because GameTexture
    // would raise, which would end the check of the other entries too.
    if (entry.Texture >= file.File.Textures.size()) {
        Refuse(check, name + ": not in the file (it has " +
                          std::to_string(file.File.Textures.size()) + " textures)");
        return;
    }
    const TTextureSignature found = SignatureOf(GameTexture(file, entry.Texture));
    if (found != entry.Signature) {
        Refuse(check, name + ": another texture at that index (the file has " +
                          DescribeSignature(found) + "; the pack was made for " +
                          DescribeSignature(entry.Signature) + ")");
        return;
    }
    check.Current = TextureBytesHash(GameTextureBytes(file, entry.Texture));
    // Tested before Stock and before the image is read: a texture that already holds the pack's
    // bytes needs no write.
    if (check.Current == entry.New) {
        check.State = TEntryState::Applied;
        return;
    }
    // With Stock A and New C, a texture holding A applies. One holding B is a conflict when the
    // journal has a pack that wrote B there, and is refused when it has none.
    if (check.Current == entry.Stock) {
        check.State = TEntryState::Applies;
    } else if (const TJournalPack* owner =
                   PackThatWrote(journal, file.Relative, entry.Texture, check.Current)) {
        check.State = TEntryState::Conflict;
        check.ConflictPack = owner->Name;
        check.Reason = name + ": changed by the pack " + Quoted(owner->Name) + ", applied before";
    } else {
        Refuse(check, name + ": " + PackMessages::SNotMadeFor);
        return;
    }
    // What would be written must be there and whole.
    try {
        (void)pack.EntryBytes(index);
    } catch (const EStreamError& e) {
        // An unusable image overrides Applies and Conflict alike, so not even replace lets the
        // pack through.
        Refuse(check, name + ": " + e.what());
    }
}
} // namespace

TPackCheck CheckAgainstJournal(const TPackArchive& pack, const std::string& gameFolder,
                               const TJournal& journal, const TPackProgress& progress) {
    const std::vector<TPackEntry>& entries = pack.Manifest().Entries;
    TPackCheck result;
    // Sized up front and filled by index, because the loop below goes file by file while the
    // result keeps the manifest's order.
    result.Entries.resize(entries.size());
    // The entries of each file, in the order the files first appear.
    std::vector<std::vector<size_t>> files;
    std::map<std::string, size_t> fileOf;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Entries naming files A, B, A give A group 0 and B group 1, and the third entry finds
        // group 0 again: the groups are {0, 2} and {1}.
        const auto [it, added] = fileOf.try_emplace(entries[i].File, files.size());
        if (added) {
            files.emplace_back();
        }
        files[it->second].push_back(i);
        result.Entries[i].Texture = EntryTextureName(entries[i].File, entries[i].Texture);
    }
    std::set<std::pair<std::string, uint32_t>> seen;
    size_t done = 0;
    for (const std::vector<size_t>& indices : files) {
        const std::string& path = entries[indices.front()].File;
        TGameFile file;
        std::string fileProblem;
        try {
            OpenGameFile(gameFolder, path, file);
            // Asked now, so that a file which could not be saved refuses its entries before
            // anything is changed.
            fileProblem = GameFileSaveProblem(file);
        } catch (const EStreamError& e) {
            fileProblem = e.what();
        }
        for (const size_t i : indices) {
            ReportProgress(progress, "Checking", done++, entries.size());
            TEntryCheck& check = result.Entries[i];
            // Empty when the path was not resolved; when only opening failed, OpenGameFile has
            // filled them in already.
            check.File = file.Relative;
            check.FilePath = file.Path;
            if (!fileProblem.empty()) {
                // Keyed by the path as the disk spells it, which catches two manifest spellings of
                // one file that landed in separate groups. The first entry keeps its own result
                // and the second is refused.
                Refuse(check, fileProblem);
            } else if (!seen.insert({file.Relative, entries[i].Texture}).second) {
                Refuse(check, check.Texture + ": named by two entries of the pack");
            } else {
                CheckEntry(pack, i, file, journal, check);
            }
        }
    }
    ReportProgress(progress, "Checking", entries.size(), entries.size());
    const std::string& name = pack.Manifest().Info.Name;
    // A pack whose entries are all in place already is no problem, even though its name is in the
    // journal.
    if (journal.Find(name) != nullptr && !result.AllApplied()) {
        result.PackProblem =
            "a pack named " + Quoted(name) + " is applied already; remove it first";
    }
    return result;
}

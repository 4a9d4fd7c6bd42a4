// Applying a pack: checked first, written only when every entry can apply, as one transaction.
#include <map>
#include <utility>

#include "mods/ModPacks.h"
#include "mods/PackCheck.h"
#include "mods/PackPaths.h"
#include "mods/PackTransaction.h"

// Works in two stages: the early part only collects what would change, and RunPackTransaction then
// does the writing. Both early returns leave Applied false, with Recovered and Check filled in for
// the caller.
TApplyResult ApplyModPack(const TPackArchive& pack, const std::string& gameDir,
                          const TApplyOptions& options, const TPackProgress& progress) {
    const TPackJournal journal(GameFolderPath(gameDir));
    TApplyResult result;
    result.Recovered = RecoverPackTransaction(journal);
    const TJournal committed = journal.Read();
    result.Check = CheckAgainstJournal(pack, journal.GameFolder(), committed, progress);
    if (!result.Check.CanApply(options.Replace)) {
        return result;
    }
    const TPackManifest& manifest = pack.Manifest();
    TJournalPack record;
    record.Id = TPackJournal::PackId(pack.ManifestText());
    record.Name = manifest.Info.Name;
    TJournalIntent intent;
    intent.Operation = "apply";
    intent.PackName = manifest.Info.Name;
    // Which entry brings the bytes of each texture written.
    std::map<std::pair<std::string, uint32_t>, size_t> entryOf;
    // Check.Entries runs parallel to the manifest's entries, so one index serves both.
    for (size_t i = 0; i < manifest.Entries.size(); ++i) {
        const TEntryCheck& check = result.Check.Entries[i];
        // A Conflict entry gets this far only when CanApply accepted it under options.Replace;
        // entries in any other state need no writing.
        if (check.State != TEntryState::Applies && check.State != TEntryState::Conflict) {
            continue;
        }
        const TPackEntry& entry = manifest.Entries[i];
        record.Entries.push_back({check.File, entry.Texture, check.Current, entry.New});
        intent.Changes.push_back({check.File, entry.Texture, check.Current, entry.New});
        entryOf[{check.File, entry.Texture}] = i;
    }
    if (intent.Changes.empty()) {
        return result; // applied already
    }
    TJournal target = committed;
    // The intent carries the serial of the journal it leads to: with 4 committed, both target and
    // intent hold 5.
    target.Serial = committed.Serial + 1;
    target.Packs.push_back(std::move(record));
    intent.Serial = target.Serial;
    ReportProgress(progress, "Writing", 0, 1);
    // The record was moved into target, so its Id is taken from there. Keeping the manifest first
    // means a journal that lists the pack already has its text.
    journal.KeepManifest(target.Packs.back().Id, pack.ManifestText());
    const TTransactionResult written = RunPackTransaction(
        journal, intent, target,
        [&](const TJournalChange& change, const TPodTexture&) {
            // Images are decoded when the transaction asks for them, one texture a call, rather
            // than all held at once.
            return pack.EntryBytes(entryOf.at({change.File, change.Texture}));
        },
        progress);
    result.Applied = true;
    result.Textures = written.Textures;
    result.Files = written.Files;
    return result;
}

// The mod pack functions that are not apply, remove or create: check and the list of applied
// packs.
#include "mods/ModPacks.h"

#include <set>

#include "mods/PackCheck.h"
#include "mods/PackFormat.h"
#include "mods/PackJournal.h"
#include "mods/PackPaths.h"
#include "mods/PackTransaction.h"

bool ModPacksAvailable() {
    return true;
}

// Reports an interrupted operation as a note but does not finish or undo it, since a check writes
// nothing. Entries are therefore judged against the game files as they stand, which may be half
// changed by that operation.
TPackCheck CheckModPack(const TPackArchive& pack, const std::string& gameDir,
                        const TPackProgress& progress) {
    const std::string root = GameFolderPath(gameDir);
    const TPackJournal journal(root);
    const std::optional<TJournalIntent> interrupted = journal.ReadIntent();
    TPackCheck check = CheckAgainstJournal(pack, root, journal.Read(), progress);
    if (interrupted) {
        check.Notes.push_back("the " + interrupted->Operation + " of the pack \"" +
                              interrupted->PackName +
                              "\" was cut short; the next pack apply, remove or list finishes "
                              "or undoes it first");
    }
    return check;
}

TPackList ListModPacks(const std::string& gameDir) {
    const TPackJournal journal(GameFolderPath(gameDir));
    TPackList list;
    // Recovery has to come before the journal is read, so that the list shows the packs as they
    // are once the interrupted operation is settled.
    list.Recovered = RecoverPackTransaction(journal);
    for (const TJournalPack& pack : journal.Read().Packs) {
        TAppliedPack shown;
        shown.Name = pack.Name;
        shown.Textures = pack.Entries.size();
        // The set drops repeats and sorts: entries in B, A and B give Textures 3, Files 2 and
        // FileNames A, B.
        std::set<std::string> files;
        for (const TJournalEntry& entry : pack.Entries) {
            files.insert(entry.File);
        }
        shown.Files = files.size();
        shown.FileNames.assign(files.begin(), files.end());
        // The kept manifest only adds the author and the description; a damaged one is passed
        // over.
        if (const std::optional<std::string> text = journal.KeptManifest(pack.Id)) {
            // Both fields are assigned only after the whole manifest has parsed, so a damaged one
            // leaves them empty and the pack is still listed.
            try {
                const TPackManifest manifest = ReadPackManifest(*text);
                shown.Author = manifest.Info.Author;
                shown.Description = manifest.Info.Description;
            } catch (const EStreamError&) {
            }
        }
        list.Packs.push_back(std::move(shown));
    }
    return list;
}

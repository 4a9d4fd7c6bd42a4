// Removing a pack: each texture it changed put back to the bytes it had before, when it still
// holds what the pack wrote; as one transaction.
#include <map>
#include <optional>

#include "mods/ModPacks.h"
#include "mods/PackGameFiles.h"
#include "mods/PackPaths.h"
#include "mods/PackTransaction.h"

namespace {
std::string Quoted(const std::string& name) {
    return "\"" + name + "\"";
}

// Lists the names that would have worked, for example: no pack named "x" is applied (applied: "a",
// "b").
std::string NotApplied(const std::string& name, const TJournal& journal) {
    std::string text = "no pack named " + Quoted(name) + " is applied";
    if (journal.Packs.empty()) {
        return text + " (none is)";
    }
    text += " (applied: ";
    for (size_t i = 0; i < journal.Packs.size(); ++i) {
        text += (i > 0 ? ", " : "") + Quoted(journal.Packs[i].Name);
    }
    return text + ")";
}

// The later pack (after position) whose entry for the texture was applied over what the
// removed pack wrote, or none.
TJournalEntry* EntryAppliedOver(TJournal& journal, size_t position, const TJournalEntry& entry) {
    for (size_t p = position + 1; p < journal.Packs.size(); ++p) {
        for (TJournalEntry& later : journal.Packs[p].Entries) {
            if (later.File == entry.File && later.Texture == entry.Texture &&
                later.Before == entry.After) {
                return &later;
            }
        }
    }
    return nullptr;
}

// Why the texture cannot be put back: who changed it since.
std::string ChangedSince(const TJournal& journal, size_t position, const TJournalEntry& entry,
                         const TSha256& current) {
    // Looks for the pack whose written bytes are the ones there now; a later pack that changed the
    // texture but whose bytes are gone again is not named.
    const std::string name = EntryTextureName(entry.File, entry.Texture);
    for (size_t p = position + 1; p < journal.Packs.size(); ++p) {
        for (const TJournalEntry& later : journal.Packs[p].Entries) {
            if (later.File == entry.File && later.Texture == entry.Texture &&
                later.After == current) {
                return name + ": changed since by the pack " + Quoted(journal.Packs[p].Name);
            }
        }
    }
    return name + ": changed since the pack was applied (by hand or by another tool)";
}
} // namespace

// Works in three stages: settle an interrupted transaction, compare every texture with the journal
// without writing, then carry out all changes as one transaction. Conflicts without force end it
// after the second stage, with the conflicts listed.
TRemoveResult RemoveModPack(const std::string& name, const std::string& gameDir, bool force,
                            const TPackProgress& progress) {
    const TPackJournal journal(GameFolderPath(gameDir));
    TRemoveResult result;
    // Comes before the journal is read and the textures are hashed, so that both are seen in their
    // settled state.
    result.Recovered = RecoverPackTransaction(journal);
    const TJournal committed = journal.Read();
    const TJournalPack* pack = committed.Find(name);
    if (pack == nullptr) {
        throw EStreamError(NotApplied(name, committed));
    }
    // The index holds for target as well, which is a copy in the same order, as long as nothing is
    // erased from it.
    const auto position = static_cast<size_t>(pack - committed.Packs.data());
    TJournal target = committed;
    // Recovery tells a finished removal from an interrupted one by this number: with 7 committed
    // the intent carries 8, and a journal still at 7 means the changes must be undone.
    target.Serial = committed.Serial + 1;
    TJournalIntent intent;
    intent.Operation = "remove";
    intent.PackName = name;
    // Each texture's state now, one file at a time.
    std::vector<TJournalChange> entries;
    for (const TJournalEntry& e : pack->Entries) {
        // A removal runs the entry backwards: from the bytes the pack wrote to those it found.
        entries.push_back({e.File, e.Texture, e.After, e.Before});
    }
    const std::vector<std::vector<TJournalChange>> files = ChangesByFile(entries);
    size_t done = 0;
    for (const std::vector<TJournalChange>& changes : files) {
        TGameFile file;
        std::string problem;
        // A file that cannot be opened becomes a conflict for each of its textures instead of
        // ending the removal, so force can still restore the other files.
        try {
            OpenGameFile(journal.GameFolder(), changes.front().File, file);
        } catch (const EStreamError& e) {
            problem = e.what();
        }
        for (const TJournalChange& change : changes) {
            ReportProgress(progress, "Checking", done++, entries.size());
            const TJournalEntry entry{change.File, change.Texture, change.To, change.From};
            // Stays empty when the file did not open or has no such texture; an empty value equals
            // neither hash and so ends up among the conflicts.
            std::optional<TSha256> current;
            if (problem.empty() && change.Texture < file.File.Textures.size()) {
                current = TextureBytesHash(GameTextureBytes(file, change.Texture));
            }
            // If the pack turned A into B, a texture holding B is queued to become A, one already
            // holding A needs nothing, and one holding C is a conflict.
            if (current == change.From) {
                intent.Changes.push_back(change);
            } else if (current != change.To) {
                result.Conflicts.push_back(!problem.empty() ? problem
                                           : current
                                               ? ChangedSince(committed, position, entry, *current)
                                               : EntryTextureName(change.File, change.Texture) +
                                                     ": not in the file any more");
                // A pack applied over this one takes over the bytes from before it, so that
                // removing that pack too brings them back.
                if (force) {
                    // Say this pack made A into B and a later one B into C: the later entry now
                    // records A as its earlier bytes. Only target is edited, so this takes effect
                    // when the transaction commits.
                    if (TJournalEntry* later = EntryAppliedOver(target, position, entry)) {
                        later->Before = entry.Before;
                    }
                }
            }
        }
    }
    if (!result.Conflicts.empty() && !force) {
        return result;
    }
    // Must wait until the loop is over, since EntryAppliedOver counts from position in this same
    // list.
    target.Packs.erase(target.Packs.begin() + static_cast<std::ptrdiff_t>(position));
    intent.Serial = target.Serial;
    // The last point at which the callback can cancel; the transaction reports progress but
    // ignores the answer.
    ReportProgress(progress, "Writing", 0, 1);
    const TTransactionResult written =
        RunPackTransaction(journal, intent, target, KeptToBytes(journal), progress);
    result.Removed = true;
    result.Restored = written.Textures;
    return result;
}

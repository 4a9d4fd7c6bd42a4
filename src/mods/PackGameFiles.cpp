/*
 * Opens, checks, changes and saves single data files for the pack operations, adding the file's or
 * texture's name to errors. ChangeGameFile does the main work: it compares each texture with the
 * change's From digest, alters the opened stream, hashes the result against To and saves once at
 * the end, so a refusal on the way leaves the disk file as it was. ChangesByFile cuts a mixed list
 * into the one-file lists it takes, and Reversed together with KeptToBytes turns a list of changes
 * into its undo.
 */
#include "mods/PackGameFiles.h"

#include <filesystem>
#include <map>

#include "mods/PackManifest.h"
#include "mods/PackPaths.h"
#include "pbdf/BackupSave.h"
#include "pbdf/PodBdfStream.h"
#include "platform/FileUtils.h"
#include "platform/SafeFileWriter.h"
#include "platform/StreamErrors.h"

void OpenGameFile(const std::string& root, const std::string& path, TGameFile& file) {
    const TGameFilePath found = ResolveGameFile(root, path);
    if (!found.Problem.empty()) {
        throw EStreamError(path + ": " + found.Problem);
    }
    // Set before the file is opened, so that a caller who catches the error below still knows
    // which file was found.
    file.Relative = found.Relative;
    file.Path = found.Path;
    try {
        OpenPodFile(found.Path, file.File);
    } catch (const EStreamError& e) {
        std::string text = e.what();
        // The new error carries text alone, so the system's reason is added to it here.
        if (e.SystemError()) {
            text += " (" + e.SystemError().message() + ")";
        }
        throw EStreamError(path + ": " + text);
    }
}

// The reference points into file and lasts as long as its Textures do.
const TPodTexture& GameTexture(const TGameFile& file, uint32_t index) {
    const TPodTextures& textures = file.File.Textures;
    if (index >= textures.size()) {
        throw EStreamError(EntryTextureName(file.Relative, index) + ": not in the file (it has " +
                           std::to_string(textures.size()) + " textures)");
    }
    return textures[index];
}

TTextureBytes GameTextureBytes(TGameFile& file, uint32_t index) {
    // Left outside the try block because its error names the texture already; caught below, it
    // would name it twice.
    const TPodTexture& texture = GameTexture(file, index);
    try {
        return ReadTextureBytes(file.File.Stream, texture);
    } catch (const EStreamError& e) {
        throw EStreamError(EntryTextureName(file.Relative, index) + ": " + e.what());
    }
}

// Reports the first obstacle found and changes nothing. CheckAgainstJournal asks it beforehand and
// ChangeGameFile asks again, as the file may have changed between the two.
std::string GameFileSaveProblem(const TGameFile& file) {
    const TPodBdfStream& stream = file.File.Stream;
    if (stream.BlockLength < 1) {
        return file.Relative + ": it has no checksum blocks, so it cannot be written back encoded";
    }
    if (!CanSaveEncoded(stream)) {
        return file.Relative + ": its key is not a 16-bit key of a game file, so it cannot be "
                               "written back encoded";
    }
    if (const std::error_code refusal = TSafeFileWriter::TargetRefusal(file.Path)) {
        return file.Relative + ": it cannot be written (" + refusal.message() + ")";
    }
    return {};
}

std::vector<std::vector<TJournalChange>> ChangesByFile(const std::vector<TJournalChange>& changes) {
    std::vector<std::vector<TJournalChange>> groups;
    std::map<std::string, size_t> groupOf;
    for (const TJournalChange& change : changes) {
        // Grouped by the exact spelling of File; the changes of one file keep their order.
        const auto [it, added] = groupOf.try_emplace(change.File, groups.size());
        if (added) {
            groups.emplace_back();
        }
        groups[it->second].push_back(change);
    }
    return groups;
}

std::vector<TJournalChange> Reversed(const std::vector<TJournalChange>& changes) {
    std::vector<TJournalChange> reversed = changes;
    for (TJournalChange& change : reversed) {
        // A change from A to B becomes one from B to A, so ChangeGameFile then expects to find
        // what the first run wrote.
        std::swap(change.From, change.To);
    }
    return reversed;
}

TChangeBytes KeptToBytes(const TPackJournal& journal) {
    // Holds the journal by reference: the journal must outlive the function returned.
    return [&journal](const TJournalChange& change, const TPodTexture& texture) {
        return journal.KeptBytes(change.To, texture);
    };
}

// Works in separate passes: read and compare all textures, write the wanted ones into the stream,
// hash them again, save. A throw in the first three passes leaves the data file unsaved.
TFileChangeOutcome ChangeGameFile(const TPackJournal& journal,
                                  const std::vector<TJournalChange>& changes,
                                  const TChangeBytes& bytesOf, bool keepFrom, bool lenient) {
    TFileChangeOutcome outcome;
    if (changes.empty()) {
        return outcome;
    }
    TGameFile file;
    OpenGameFile(journal.GameFolder(), changes.front().File, file);
    outcome.Path = file.Path;
    if (const std::string problem = GameFileSaveProblem(file); !problem.empty()) {
        throw EStreamError(problem);
    }
    std::vector<const TJournalChange*> todo;
    for (const TJournalChange& change : changes) {
        const std::string name = EntryTextureName(file.Relative, change.Texture);
        // All textures are compared before one is written. Writing a texture may change a palette
        // that another one shares, and that one would then no longer match its From.
        const TTextureBytes current = GameTextureBytes(file, change.Texture);
        const TSha256 digest = TextureBytesHash(current);
        if (digest == change.From) {
            // Kept while the disk file still holds them, so the old bytes can be put back even if
            // the run stops right after the save. The digest matched, so these are the bytes of
            // From.
            if (keepFrom) {
                journal.KeepBytes(current);
            }
            todo.push_back(&change);
        } else if (!lenient) {
            // Strict mode refuses a texture that holds To as well, not just an unknown one.
            throw EStreamError(name + ": changed while the pack was being written; nothing of "
                                      "this file was written");
        } else if (digest != change.To) {
            // For a change from A to B, a texture holding B is passed over silently and one
            // holding C is named here.
            outcome.Left.push_back(name + ": changed since; left as it is");
        }
    }
    // Nothing to write means no save and no backup; Left may still name textures.
    if (todo.empty()) {
        return outcome;
    }
    for (const TJournalChange* change : todo) {
        const TPodTexture& texture = GameTexture(file, change->Texture);
        const TTextureBytes bytes = bytesOf(*change, texture);
        if (!WriteTextureBytes(file.File.Stream, texture, bytes)) {
            throw EStreamError("Internal error");
        }
    }
    // Hashed after all the writes and not after each: if textures 2 and 5 share a palette, writing
    // 5 can spoil 2, which was right a moment before.
    for (const TJournalChange* change : todo) {
        if (TextureBytesHash(GameTextureBytes(file, change->Texture)) != change->To) {
            throw EStreamError(EntryTextureName(file.Relative, change->Texture) +
                               ": another texture of its paletted directory brings another "
                               "palette; nothing of this file was written");
        }
    }
    // Must be asked before the save, or a backup made by this save could not be told from an older
    // one.
    const bool hadBackup = FileExists(BackupFileName(file.Path));
    try {
        SaveWithBackup(file.File.Stream, file.Path);
    } catch (const EStreamError& e) {
        // An error that names a file has it in its text; any other gets the data file's name in
        // front.
        std::string text = e.NamedFile().empty() ? file.Relative + ": " + e.what() : e.what();
        if (e.SystemError()) {
            text += " (" + e.SystemError().message() + ")";
        }
        throw EStreamError::NamingFile(text, file.Relative);
    }
    outcome.Saved = true;
    outcome.BackupMade = !hadBackup && FileExists(BackupFileName(file.Path));
    outcome.Changed = todo.size();
    return outcome;
}

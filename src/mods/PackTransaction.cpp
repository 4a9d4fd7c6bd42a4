/*
 * Carries out texture changes between two journal records and undoes them from those same records.
 * The intent is written before the first file is touched and removed only after the commit, so
 * whatever moment a crash hits, the two serials tell recovery which way to go. Undoing after a
 * failed save and undoing after a crash both run the reversed changes through ChangeGameFile with
 * the bytes kept in the journal, which is why Collect comes last on each path.
 */
#include "mods/PackTransaction.h"

#include <filesystem>
#include <system_error>

#include "pbdf/BackupSave.h"
#include "platform/FileUtils.h"
#include "platform/StreamErrors.h"

namespace {
// A file that was saved, with what is needed to undo it: the changes to reverse, and the outcome
// that tells its path and whether a backup was made.
struct TWrittenFile {
    std::vector<TJournalChange> Changes;
    TFileChangeOutcome Outcome;
};

// The error's whole text: its message, the file it concerns and the system's reason.
std::string ErrorText(const EStreamError& error) {
    std::string text = error.what();
    if (error.SystemError()) {
        text += " (" + error.SystemError().message() + ")";
    }
    return text;
}

// Puts back the files already written, the last first; the problems of those that could not be.
std::vector<std::string> PutBack(const TPackJournal& journal,
                                 const std::vector<TWrittenFile>& written) {
    std::vector<std::string> problems;
    for (auto it = written.rbegin(); it != written.rend(); ++it) {
        try {
            ChangeGameFile(journal, Reversed(it->Changes), KeptToBytes(journal), false, true);
            // Reached only when the file was put back, as a failure jumps to the handler. A backup
            // that was there before this transaction is kept.
            if (it->Outcome.BackupMade) {
                std::error_code ignored;
                std::filesystem::remove(Utf8Path(BackupFileName(it->Outcome.Path)), ignored);
            }
        } catch (const EStreamError& e) {
            problems.push_back(ErrorText(e));
        }
    }
    return problems;
}

std::string Quoted(const std::string& name) {
    return "\"" + name + "\"";
}
} // namespace

TTransactionResult RunPackTransaction(const TPackJournal& journal, const TJournalIntent& intent,
                                      const TJournal& target, const TChangeBytes& bytesOf,
                                      const TPackProgress& progress) {
    const std::vector<std::vector<TJournalChange>> files = ChangesByFile(intent.Changes);
    // Stands outside the try block: if the intent cannot be written, no data file has been touched
    // and there is nothing to put back.
    journal.WriteIntent(intent);
    TTransactionResult result;
    std::vector<TWrittenFile> written;
    try {
        for (size_t i = 0; i < files.size(); ++i) {
            TellProgress(progress, "Writing", i, files.size());
            TFileChangeOutcome outcome = ChangeGameFile(journal, files[i], bytesOf, true, false);
            result.Textures += outcome.Changed;
            result.Files += outcome.Saved ? 1 : 0;
            // The file whose change raised never gets here, so PutBack handles only files whose
            // save succeeded. The counts are taken first because outcome is moved away.
            if (outcome.Saved) {
                written.push_back({files[i], std::move(outcome)});
            }
        }
        // Inside the try block, so that a failed commit puts back every saved file too.
        journal.Commit(target);
    } catch (const EStreamError& e) {
        const std::vector<std::string> problems = PutBack(journal, written);
        std::string text = ErrorText(e);
        if (problems.empty()) {
            // A failure while tidying up is dropped, so that the caller still gets the error that
            // stopped the transaction.
            try {
                // Left behind, the intent would only be found to have nothing to undo.
                journal.RemoveIntent();
                journal.Collect(journal.Read());
            } catch (const EStreamError&) {
            }
            text += written.empty() ? "; nothing was written"
                                    : "; the files already written were put back";
        } else {
            // The intent is left in place here, because the next recovery needs it to find the
            // remaining files.
            text += "; some files already written could not be put back (";
            for (size_t i = 0; i < problems.size(); ++i) {
                text += (i > 0 ? "; " : "") + problems[i];
            }
            text += "): the next pack apply, remove or list puts them back";
        }
        throw EStreamError(text);
    }
    TellProgress(progress, "Writing", files.size(), files.size());
    // Only after the commit: a crash just before this line leaves an intent whose serial the
    // journal has reached, which recovery merely removes.
    journal.RemoveIntent();
    journal.Collect(target);
    return result;
}

std::vector<std::string> RecoverPackTransaction(const TPackJournal& journal) {
    const std::optional<TJournalIntent> intent = journal.ReadIntent();
    if (!intent) {
        return {};
    }
    const TJournal committed = journal.Read();
    const std::string what = "the " + intent->Operation + " of the pack " +
                             Quoted(intent->PackName) + " that was cut short";
    std::vector<std::string> notes;
    // An intent with serial 8 is finished when the journal stands at 8, and must be undone when it
    // still stands at 7.
    if (committed.Serial >= intent->Serial) {
        notes.push_back(what + " had finished");
    } else {
        size_t putBack = 0;
        for (const std::vector<TJournalChange>& file : ChangesByFile(intent->Changes)) {
            TFileChangeOutcome outcome;
            try {
                outcome =
                    ChangeGameFile(journal, Reversed(file), KeptToBytes(journal), false, true);
            } catch (const EStreamError& e) {
                // Leaves the function before the intent is removed, so the next call tries again.
                throw EStreamError("Cannot undo " + what + ": " + ErrorText(e));
            }
            putBack += outcome.Changed;
            notes.insert(notes.end(), outcome.Left.begin(), outcome.Left.end());
        }
        // Put at the front afterwards, since the count is known only once every file is done.
        notes.insert(notes.begin(), what + " was undone (" + std::to_string(putBack) +
                                        (putBack == 1 ? " texture" : " textures") + " put back)");
    }
    journal.RemoveIntent();
    journal.Collect(committed);
    return notes;
}

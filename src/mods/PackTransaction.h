#pragma once
// Applying and removing a pack as one transaction on the game folder, and finishing or undoing
// one that a crash cut short.
//
// A transaction: the intent (every texture change, from which bytes to which, and the serial of
// the journal it commits) is written durably first; then each data file is changed and saved,
// the bytes each texture had kept in the journal before its file is saved; then the journal is
// committed, the intent removed and kept bytes nothing refers to any more removed. A save that
// fails puts back the files already written (and removes the backups this transaction made)
// before the error is raised.
//
// Recovery, at the start of apply, remove and list: an intent whose serial the journal has
// reached was committed, and only the intent is left to remove; any other is undone, each of its
// textures that holds the new bytes put back from the kept ones.

#include <string>
#include <vector>

#include "mods/PackGameFiles.h"
#include "mods/PackJournal.h"
#include "mods/PackProgress.h"

struct TTransactionResult {
    size_t Textures = 0;
    size_t Files = 0;
};

// Carries out intent, committing target (whose Serial must be intent.Serial). Raises
// EStreamError when it fails; the message says whether the files already written were put back
// or, when one could not be, that the next apply, remove or list puts it back.
TTransactionResult RunPackTransaction(const TPackJournal& journal, const TJournalIntent& intent,
                                      const TJournal& target, const TChangeBytes& bytesOf,
                                      const TPackProgress& progress);

// Finishes or undoes a transaction a crash cut short; the notes say what was done (none when
// there was nothing to do). Raises EStreamError when a file cannot be put back.
std::vector<std::string> RecoverPackTransaction(const TPackJournal& journal);

#pragma once
// Data files of the game folder as the pack operations open, change and save them. A file is
// opened as the window opens it (loaded, every checksum checked, scanned) and saved with the
// usual rules (the safe writer, and NAME.bak the first time); a change of its textures is
// checked before and after it is written.

#include <functional>
#include <string>
#include <vector>

#include "mods/PackJournal.h"
#include "textures/PodFile.h"

struct TGameFile {
    std::string Relative; // as the disk spells it, relative to the game folder
    std::string Path;     // the full name
    TPodFile File;
};

// Opens the data file path names inside the game folder root (as GameFolderPath gives it).
// Raises EStreamError "PATH: REASON".
void OpenGameFile(const std::string& root, const std::string& path, TGameFile& file);

// Texture index of the file; raises EStreamError "PATH, texture N: not in the file (...)".
const TPodTexture& GameTexture(const TGameFile& file, uint32_t index);
TTextureBytes GameTextureBytes(TGameFile& file, uint32_t index);

// Why the file cannot be written back as a pack changes it (no checksum blocks, a key that is
// not a game file's, read-only), or "".
std::string GameFileSaveProblem(const TGameFile& file);

// The changes of a list that concern each file, in the order the files first appear.
std::vector<std::vector<TJournalChange>> ChangesByFile(const std::vector<TJournalChange>& changes);

struct TFileChangeOutcome {
    std::string Path; // the data file's full name
    bool Saved = false;
    bool BackupMade = false;       // NAME.bak was made by this save
    size_t Changed = 0;            // textures written
    std::vector<std::string> Left; // lenient: textures that held neither digest, left as they are
};

// How a change's new bytes are found: from the pack, or from the journal's kept bytes.
using TChangeBytes = std::function<TTextureBytes(const TJournalChange&, const TPodTexture&)>;

// Changes textures of one data file (every change of the list names it) from From to To and
// saves it. Strict: every texture must hold From, else nothing is written and EStreamError
// names it. Lenient (undoing a cut-short operation): a texture holding To already is passed
// over, one holding neither is left as it is and named in Left. keepFrom keeps each texture's
// From bytes in the journal before the file is saved. After writing, every changed texture must
// hold To (two textures sharing one palette might not), else nothing is saved. Save errors name
// the file.
TFileChangeOutcome ChangeGameFile(const TPackJournal& journal,
                                  const std::vector<TJournalChange>& changes,
                                  const TChangeBytes& bytesOf, bool keepFrom, bool lenient);

// The same changes the other way round, From and To swapped.
std::vector<TJournalChange> Reversed(const std::vector<TJournalChange>& changes);

// The journal's kept bytes of a change's To.
TChangeBytes KeptToBytes(const TPackJournal& journal);

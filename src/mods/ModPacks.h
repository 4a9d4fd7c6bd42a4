#pragma once
// Mod packs on a game folder: what the CLI's pack commands and the window's mod pack dialogs
// call, each a blocking function that the window runs off its thread. They report progress
// through TPackProgress, whose answer false cancels the work while it is still only reading
// (EPackCancelled); once the first file is written the work goes on to its end.
//
//   TPackArchive pack("red-kerbs.zip");
//   TPackCheck check = CheckModPack(pack, gameDir);          // writes nothing
//   TApplyResult applied = ApplyModPack(pack, gameDir, {});  // all or nothing
//   TRemoveResult removed = RemoveModPack("Red kerbs", gameDir, false);
//   TPackList list = ListModPacks(gameDir);
//   TCreateResult made = CreateModPack("red-kerbs.zip", gameDir, stockDir, info);
//
// Apply, remove and list first finish or undo an operation a crash cut short (their Recovered
// notes say what was done). All of them raise EStreamError for what stops them: the game folder
// or the journal cannot be read, a file cannot be written (after putting back what was already
// written, which the message says).

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "mods/PackArchive.h"
#include "mods/PackCheckResult.h"
#include "mods/PackManifest.h"
#include "mods/PackProgress.h"

// False in a build without libzip and nettle, whose pack functions raise EStreamError
// (PackMessages::SNotAvailable).
bool ModPacksAvailable();

// Checks each entry of the pack against the game folder, writing nothing.
TPackCheck CheckModPack(const TPackArchive& pack, const std::string& gameDir,
                        const TPackProgress& progress = {});

struct TApplyOptions {
    bool Replace = false; // apply over textures another applied pack changed
};

struct TApplyResult {
    std::vector<std::string> Recovered;
    TPackCheck Check;
    bool Applied = false; // something was written
    size_t Textures = 0;  // textures written
    size_t Files = 0;     // data files saved
};

// Checks the pack, and when it can apply (and is not applied already) writes it: every data
// file it changes saved with the backup rule, and the textures it replaced kept in the journal.
TApplyResult ApplyModPack(const TPackArchive& pack, const std::string& gameDir,
                          const TApplyOptions& options, const TPackProgress& progress = {});

struct TRemoveResult {
    std::vector<std::string> Recovered;
    bool Removed = false;
    size_t Restored = 0; // textures put back
    // Textures changed since the pack was applied, one message each; with force they were
    // kept as they are, else nothing was written.
    std::vector<std::string> Conflicts;
};

// Puts back each texture the pack named name changed, when it still holds what the pack wrote.
// A texture changed since is a conflict: nothing is written, unless force is given, which puts
// back the rest and keeps the conflicting ones. Raises EStreamError when no pack of that name
// is applied.
TRemoveResult RemoveModPack(const std::string& name, const std::string& gameDir, bool force,
                            const TPackProgress& progress = {});

struct TAppliedPack {
    std::string Name;
    std::string Author;      // from its manifest in the journal, "" when unknown
    std::string Description; // likewise
    size_t Textures = 0;     // textures it changed
    size_t Files = 0;        // data files they lie in
    // Those data files, relative to the game folder as the disk spells them, sorted.
    std::vector<std::string> FileNames;
};

struct TPackList {
    std::vector<std::string> Recovered;
    std::vector<TAppliedPack> Packs; // in the order applied
};

TPackList ListModPacks(const std::string& gameDir);

struct TCreateResult {
    size_t Files = 0;                // data files that had a stock version
    std::vector<TPackEntry> Entries; // the textures taken, in the pack's order
    std::vector<std::string> Notes;  // textures left out, and why
};

// Makes a pack of every texture under gameDir that differs from its stock version: the data file
// of the same relative path under stockDir, else NAME.bak beside the file (stockDir ""). Raises
// EStreamError when no texture differs (nothing is written then).
TCreateResult CreateModPack(const std::string& packFile, const std::string& gameDir,
                            const std::string& stockDir, const TPackInfo& info,
                            const TPackProgress& progress = {});

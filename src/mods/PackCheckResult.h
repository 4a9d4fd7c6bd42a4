#pragma once
// What the check of a mod pack against a game folder finds, entry by entry: what CheckModPack
// returns and what ApplyModPack decides by.

#include <cstddef>
#include <string>
#include <vector>

#include "mods/TextureHash.h"

enum class TEntryState {
    Applies,  // the texture is the one the pack was made for
    Applied,  // the texture holds what the pack brings already
    Conflict, // another applied pack changed the texture (apply with replace)
    Cannot,   // the file is missing, another texture is at the index, the texture differs
};

struct TEntryCheck {
    TEntryState State = TEntryState::Cannot;
    std::string Texture; // "data/city.bl4, texture 3", as the manifest names it
    // For Conflict and Cannot, the whole message ("data/city.bl4, texture 3: not the texture
    // this pack was made for (...)"); "" otherwise.
    std::string Reason;
    std::string ConflictPack; // for Conflict: the applied pack that changed the texture
    std::string File;         // the data file's path in the game folder as found, or ""
    std::string FilePath;     // its full name (to show the texture as it is now), or ""
    TSha256 Current;          // the texture's digest now, where it was read
};

struct TPackCheck {
    std::vector<TEntryCheck> Entries; // in the manifest's order
    // What stops the whole pack, or "": a pack of that name is applied already, say.
    std::string PackProblem;
    // Worth saying: an interrupted operation waits for the next apply, remove or list.
    std::vector<std::string> Notes;

    size_t Count(TEntryState state) const;
    // Nothing stops it: no entry that cannot apply, no conflict unless replace is given.
    bool CanApply(bool replace) const;
    bool AllApplied() const { return Count(TEntryState::Applied) == Entries.size(); }
    // The entries counted by state, the states with none left out: "3 entries: 2 can apply, 1
    // applied already", with appliesWords for the entries that apply ("can apply" in a report,
    // "would apply" before the user's choice).
    std::string Summary(const char* appliesWords) const;
};

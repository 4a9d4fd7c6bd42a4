#pragma once
// The check of a pack's entries against a game folder and its committed journal: what
// CheckModPack reports and what ApplyModPack decides by. Reads each data file once, in the
// order the manifest first names it, and each image the pack would write.

#include <string>

#include "mods/PackArchive.h"
#include "mods/PackCheckResult.h"
#include "mods/PackJournal.h"
#include "mods/PackProgress.h"

TPackCheck CheckAgainstJournal(const TPackArchive& pack, const std::string& gameFolder,
                               const TJournal& journal, const TPackProgress& progress);

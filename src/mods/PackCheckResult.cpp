/*
 * Tallies the entries by state; replace excuses conflicts, but neither a Cannot entry nor a pack
 * problem.
 */
#include "mods/PackCheckResult.h"

size_t TPackCheck::Count(TEntryState state) const {
    size_t count = 0;
    for (const TEntryCheck& entry : Entries) {
        count += entry.State == state ? 1 : 0;
    }
    return count;
}

bool TPackCheck::CanApply(bool replace) const {
    return PackProblem.empty() && Count(TEntryState::Cannot) == 0 &&
           (replace || Count(TEntryState::Conflict) == 0);
}

/*
 * Tallies the entry states afresh on each call, so the verdict and the summary text follow Entries
 * as it stands.
 */
#include "mods/PackCheckResult.h"

#include <utility>

size_t TPackCheck::Count(TEntryState state) const {
    size_t count = 0;
    for (const TEntryCheck& entry : Entries) {
        count += entry.State == state ? 1 : 0;
    }
    return count;
}

// Entries already applied do not block, so a fully applied or empty pack passes while PackProblem
// is empty; replace never lifts Cannot.
bool TPackCheck::CanApply(bool replace) const {
    return PackProblem.empty() && Count(TEntryState::Cannot) == 0 &&
           (replace || Count(TEntryState::Conflict) == 0);
}

std::string TPackCheck::Summary(const char* appliesWords) const {
    std::string text =
        std::to_string(Entries.size()) + (Entries.size() == 1 ? " entry:" : " entries:");
    // Sets the order of the text; a state without a row here would count in the total but go
    // unnamed.
    const std::pair<TEntryState, const char*> parts[] = {
        {TEntryState::Applies, appliesWords},
        {TEntryState::Applied, "applied already"},
        {TEntryState::Conflict, "in conflict with another pack"},
        {TEntryState::Cannot, "cannot apply"}};
    const char* separator = " ";
    for (const auto& [state, words] : parts) {
        if (const size_t count = Count(state); count > 0) {
            text += separator + std::to_string(count) + " " + words;
            separator = ", ";
        }
    }
    return text;
}

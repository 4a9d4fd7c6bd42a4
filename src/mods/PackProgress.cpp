/*
 * Passes progress on to an optional callback: one function turns an answer of false into
 * EPackCancelled, the other drops the answer, and both skip an empty callback.
 */
#include "mods/PackProgress.h"

#include "mods/PackMessages.h"

EPackCancelled::EPackCancelled() : EStreamError(PackMessages::SCancelled) {}

void ReportProgress(const TPackProgress& progress, const char* step, size_t done, size_t total) {
    if (progress && !progress(step, done, total)) {
        throw EPackCancelled();
    }
}

void TellProgress(const TPackProgress& progress, const char* step, size_t done, size_t total) {
    if (progress) {
        (void)progress(step, done, total);
    }
}

#pragma once
// How the mod pack functions tell their progress, and how they are cancelled.

#include <cstddef>
#include <functional>
#include <string>

#include "platform/StreamErrors.h"

// Called as work goes on: what is being done ("Checking", "Writing", "Reading"), and how far.
// Returning false cancels while nothing is written yet; later answers are not heeded.
using TPackProgress = std::function<bool(const std::string& step, size_t done, size_t total)>;

// Raised when progress answered false.
class EPackCancelled : public EStreamError {
public:
    EPackCancelled();
};

// Raises EPackCancelled when progress answers false.
void ReportProgress(const TPackProgress& progress, const char* step, size_t done, size_t total);
// Tells progress without heeding its answer (once writing has begun).
void TellProgress(const TPackProgress& progress, const char* step, size_t done, size_t total);

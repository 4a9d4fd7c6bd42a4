#pragma once
// The filter of the PBDF open and save dialogs, built from the file kind table: one entry for
// all known kinds, one per type code 1 to 9, and one for all files, in the dialogs' form
// "text|pattern|text|pattern". Patterns are "*" plus each row's extension, joined by ";".

#include <string>

std::string BuildPodFilter();

#pragma once
// Zip files for the mod pack suites, made and read with the zip library directly, so that a test
// can build a pack the program would never write (a hostile path, a bomb, a missing manifest)
// or take one apart.

#include <string>
#include <vector>

#include "LittleEndian.h"

namespace fixtures {

struct ZipEntry {
    std::string name;
    Bytes bytes;
    bool compress = true;
};

// A zip holding the entries in order.
Bytes ZipOf(const std::vector<ZipEntry>& entries);

// Every entry of a zip, in order; raises std::runtime_error when it is not one.
std::vector<ZipEntry> ZipEntries(const Bytes& zip);

// The bytes of text.
Bytes BytesOfText(const std::string& text);

} // namespace fixtures

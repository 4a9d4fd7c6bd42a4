#pragma once
// The table of known PBDF file kinds, told apart by extension, and their type names.
// Key and Len are shown in the file report only: loading finds both from the file itself.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct TPodFileInfo {
    uint8_t Typ = 0;        // type code 0..9, index into PodTypeNames; 0 only in the default row
    uint8_t Ver = 0;        // version digit of the extension, else 0
    const char* Ext = ".*"; // with its dot, lower case
    uint32_t Key = 0;       // display only
    uint32_t Len = 0;       // display only: block length in words, checksum word included
};

inline constexpr int PodFileInfoCount = 21;
inline constexpr int PodTypeCount = 10;

// Row 0 is the default row returned when no other row matches.
extern const std::array<TPodFileInfo, PodFileInfoCount> PodFileInfos;
extern const std::array<const char*, PodTypeCount> PodTypeNames;

// The row for fileName's extension (ASCII letters compared without case), or row 0.
TPodFileInfo GetPodFileInfo(std::string_view fileName);

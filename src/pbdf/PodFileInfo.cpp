/*
 * Finds a file's kind by a linear search of a constant table on the extension alone; the file is
 * never opened. The row is returned by value, and row 0 doubles as the answer for an unknown
 * extension.
 */
#include "pbdf/PodFileInfo.h"

#include "pbdf/PodConst.h"
#include "platform/FileUtils.h"
#include "platform/TextUtils.h"

// The .bi2 kind is shadow data of the circuits; its block length is shown as the circuits'
// 0x1000 words, the common length of the key 0x4B21.
const std::array<TPodFileInfo, PodFileInfoCount> PodFileInfos = {{
    {0, 0, ".*", 0, 0},
    {1, 3, ".bl3", 0x4B21, 0x1000},
    {1, 4, ".bl4", 0x4B21, 0x1000},
    {1, 6, ".bl6", 0x4B21, 0x1000},
    {1, 8, ".bl8", 0x7A64, 0x900},
    {1, 9, ".bl9", 0x7A64, 0x900},
    {2, 3, ".bv3", 0x4C95, 0x1000},
    {2, 4, ".bv4", 0x4C95, 0x1000},
    {2, 6, ".bv6", 0x4C95, 0x1000},
    {2, 8, ".bv8", 0x63D8, 0x600},
    {2, 9, ".bv9", 0x63D8, 0x600},
    {3, 3, ".ch3", 0x2E47, 0x1000},
    {3, 4, ".ch4", 0x2E47, 0x1000},
    {4, 3, ".bp3", 0x5B13, 0x1000},
    {5, 2, ".bi2", 0x4B21, 0x1000},
    {6, 0, ".bmd", 0x39C6, 0x80},
    {7, 0, ".bbm", 0x1D82, 0x800},
    {8, 0, ".bvb", 0x1D82, 0x800},
    {9, 0, ".bre", 0x6E5B, 0x400},
    {9, 0, ".brh", 0x6E5B, 0x400},
    {9, 0, ".brt", 0x6E5B, 0x400},
}};

// Indexed by Typ, so the order must follow the type codes: ".bi2" has Typ 5, which gives "Shadow".
// A name left out would leave a null pointer at the end of the array.
const std::array<const char*, PodTypeCount> PodTypeNames = {
    PodConst::STypeUnknown, PodConst::STypeCircuit, PodConst::STypeVoiture, PodConst::STypeChrome,
    PodConst::STypePolice,  PodConst::STypeShadow,  PodConst::STypeMessage, PodConst::STypeBitmap,
    PodConst::STypeVideo,   PodConst::STypeRecord,
};

TPodFileInfo GetPodFileInfo(std::string_view fileName) {
    const std::string ext = ExtractFileExt(fileName);
    // The first match wins, so a second row with the same extension would never be reached.
    // "city.BL4" stops at the ".bl4" row.
    for (const TPodFileInfo& row : PodFileInfos) {
        if (SameTextAscii(row.Ext, ext)) {
            return row;
        }
    }
    return PodFileInfos[0];
}

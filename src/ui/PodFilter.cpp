#include "ui/PodFilter.h"

#include "pbdf/PodFileInfo.h"

namespace {
// The patterns of every row whose type code is typ, or of every typed row when typ is 0.
std::string PatternList(int typ) {
    std::string patterns;
    for (const TPodFileInfo& info : PodFileInfos) {
        if (info.Typ == 0 || (typ != 0 && info.Typ != typ)) {
            continue;
        }
        if (!patterns.empty()) {
            patterns += ';';
        }
        patterns += '*';
        patterns += info.Ext;
    }
    return patterns;
}
} // namespace

std::string BuildPodFilter() {
    const std::string all = PatternList(0);
    std::string filter = "POD Binary Data Files (" + all + ")|" + all;
    for (int typ = 1; typ < PodTypeCount; ++typ) {
        const std::string patterns = PatternList(typ);
        filter += std::string("|POD ") + PodTypeNames[typ] + " (" + patterns + ")|" + patterns;
    }
    filter += "|All Files (*.*)|*";
    return filter;
}

#pragma once
// The stock version of a data file: the file as the game shipped it, against which a modder's
// changes are found (the workspace's changed marks, `diff`, mod packs). It is, in this order:
// - with a stock folder (the game as shipped, kept elsewhere), the file at the same path
//   relative to the game folder under the stock folder, when it is a file;
// - else NAME.bak beside the file (the backup the first save over it kept), when it is a file;
// - else there is none.
//
//   if (auto stock = FindStockFile(game, "data/city.bl4", stockFolder)) {
//       TPodFile stockFile;
//       OpenStockPodFile(*stock, current.Info, stockFile);  // read as the current file's kind
//   }

#include <optional>
#include <string>
#include <string_view>

#include "pbdf/PodFileInfo.h"

struct TPodFile;

// The stock file of the data file at relativePath (forward slashes) under gameFolder, or none.
// stockFolder "" looks for the backup only. A relativePath that is absolute or climbs out of
// its folder ("..") has no stock file.
std::optional<std::string> FindStockFile(const std::string& gameFolder,
                                         const std::string& relativePath,
                                         const std::string& stockFolder = {});

// The kind row of a data file by its name, a backup taking the kind of the file it keeps:
// "city.bl4.bak" gives the row of "city.bl4" (GetPodFileInfo would give the default row).
TPodFileInfo DataFileKind(std::string_view fileName);

// Loads and scans the stock file as a file of kind, the kind of the file it is the stock of
// (its own name may have none, as NAME.bak). Raises what LoadPodFile and ScanPodFile raise.
void OpenStockPodFile(const std::string& stockPath, const TPodFileInfo& kind, TPodFile& file);

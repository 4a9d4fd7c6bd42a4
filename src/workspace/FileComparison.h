#pragma once
// Two versions of a data file loaded side by side and compared texture by texture (TextureDiff.h):
// a file and its stock version (StockFiles.h), or any two files of one kind. Both are read as
// the kind of the pair, so that a backup (NAME.bak), whose name names no kind, is read as the
// file it keeps.
//
//   TPodFile stock, current;
//   const TFileDiff diff = CompareDataFiles("city.bl4.bak", "city.bl4", stock, current);
//   ... DifferencePicture(stock, current, i) while both stay loaded
//
// Over a whole folder (the window's changed marks, a mod pack's entries), CompareWithStock
// compares each indexed file that has a stock version, one pair at a time through two reused
// files, with progress and a cancel flag like the index's.

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "pbdf/PodFileInfo.h"
#include "workspace/TextureDiff.h"

struct TPodFile;
struct TFolderIndex;

// The kind both files are read as: each name's (a backup's being the kept file's); a name that
// names none takes the other's. Raises EStreamError when the two name different kinds.
TPodFileInfo ComparisonKind(const std::string& stockName, const std::string& currentName);

// Loads and scans both files as ComparisonKind says, into stock and current (whose memory is
// reused when they are given again), and compares them. Raises the loader's and the scan's
// errors, naming the file; the kinds' error of ComparisonKind before anything is read.
TFileDiff CompareDataFiles(const std::string& stockPath, const std::string& currentPath,
                           TPodFile& stock, TPodFile& current);

struct TStockComparison {
    size_t File = 0;       // index into TFolderIndex::Files
    std::string StockPath; // the stock version found
    TFileDiff Diff;
    std::string Error; // either file could not be read (the diff is then empty)
};

struct TCompareOptions {
    // Called after each file compared: how many of those with a stock version are done.
    std::function<void(size_t done, size_t total)> Progress;
    // Read before each file; once set, the comparison stops there.
    const std::atomic<bool>* Cancel = nullptr;
};

struct TStockComparisons {
    std::vector<TStockComparison> Files; // the indexed files that have a stock version, in order
    bool Cancelled = false;              // stopped part-way: Files holds those compared before
};

// Compares every file of the index that read without error and has a stock version
// (FindStockFile with the index's folder and stockFolder, "" for backups only) with it.
TStockComparisons CompareWithStock(const TFolderIndex& index, const std::string& stockFolder,
                                   const TCompareOptions& options = {});

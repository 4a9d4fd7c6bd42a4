/*
 * Loads pairs of data files under one agreed kind and gathers their texture differences, for a
 * single pair or a whole indexed folder. The kind is settled from the two names before either file
 * is read. The folder run makes two passes: the first finds the stock files, so that the total is
 * known before the first progress call, and the second loads and compares pair by pair.
 */
#include "workspace/FileComparison.h"

#include <cstring>
#include <optional>

#include "platform/StreamErrors.h"
#include "textures/PodFile.h"
#include "workspace/FolderIndex.h"
#include "workspace/StockFiles.h"

namespace {
std::string KindText(const TPodFileInfo& info) {
    // A Typ at or past PodTypeCount takes entry 0's name, which keeps the lookup inside the table.
    return std::string(PodTypeNames[info.Typ < PodTypeCount ? info.Typ : 0]) + " " + info.Ext;
}

} // namespace

TPodFileInfo ComparisonKind(const std::string& stockName, const std::string& currentName) {
    const TPodFileInfo stock = DataFileKind(stockName);
    const TPodFileInfo current = DataFileKind(currentName);
    // Typ 0 means that the name gives no kind. When both names give none, the current name's
    // default row is the answer.
    if (stock.Typ == 0) {
        return current;
    }
    // Extensions are compared rather than Typ, so two kinds sharing a Typ still count as
    // different.
    if (current.Typ == 0 || std::strcmp(stock.Ext, current.Ext) == 0) {
        return stock;
    }
    throw EStreamError(stockName + " and " + currentName + " are files of different kinds (" +
                       KindText(stock) + ", " + KindText(current) + ")");
}

TFileDiff CompareDataFiles(const std::string& stockPath, const std::string& currentPath,
                           TPodFile& stock, TPodFile& current) {
    const TPodFileInfo kind = ComparisonKind(stockPath, currentPath);
    OpenStockPodFile(stockPath, kind, stock);
    OpenStockPodFile(currentPath, kind, current);
    return DiffPodFiles(stock, current);
}

TStockComparisons CompareWithStock(const TFolderIndex& index, const std::string& stockFolder,
                                   const TCompareOptions& options) {
    TStockComparisons result;
    for (size_t i = 0; i < index.Files.size(); ++i) {
        const TIndexedFile& file = index.Files[i];
        if (!file.Loaded) {
            continue;
        }
        if (std::optional<std::string> stock =
                FindStockFile(index.Folder, file.RelativePath, stockFolder)) {
            TStockComparison comparison;
            comparison.File = i;
            comparison.StockPath = std::move(*stock);
            result.Files.push_back(std::move(comparison));
        }
    }
    TPodFile stock;
    TPodFile current;
    for (size_t k = 0; k < result.Files.size(); ++k) {
        if (options.Cancel != nullptr && options.Cancel->load()) {
            // Pairs from k on were never compared and must not pass for unchanged: a cancel seen
            // at k = 2 keeps pairs 0 and 1.
            result.Files.resize(k);
            result.Cancelled = true;
            break;
        }
        TStockComparison& comparison = result.Files[k];
        try {
            comparison.Diff = CompareDataFiles(comparison.StockPath,
                                               index.Files[comparison.File].Path, stock, current);
        } catch (const std::exception& e) {
            // The failed call assigned nothing to Diff. The error stays with its pair, which still
            // counts as done, and the loop goes on.
            comparison.Error = MessageWithReason(e);
        }
        if (options.Progress) {
            options.Progress(k + 1, result.Files.size());
        }
    }
    return result;
}

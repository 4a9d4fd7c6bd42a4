/*
 * Finds the stock version of a data file by its path and loads it as a kind the caller gives. The
 * lookup turns away paths that leave the folder, then tries the stock folder and then the backup,
 * checking file types without reading content. Kind and loading are separate steps because a
 * backup's own name gives no kind.
 */
#include "workspace/StockFiles.h"

#include <filesystem>
#include <system_error>

#include "pbdf/BackupSave.h"
#include "platform/FileUtils.h"
#include "platform/TextUtils.h"
#include "textures/PodFile.h"

namespace {
// A regular file, links followed (a stock folder may well be a tree of links).
bool IsFile(const std::filesystem::path& path) {
    std::error_code ec;
    // A path that cannot be examined gives false, so the lookup moves on as if it were missing.
    return std::filesystem::is_regular_file(path, ec);
}

// Relative, without a root or a drive, and no component that climbs.
bool StaysInside(const std::filesystem::path& relative) {
    // Both root tests are needed: on Windows "C:x" has a root name but no root directory.
    if (relative.empty() || relative.has_root_name() || relative.has_root_directory()) {
        return false;
    }
    for (const std::filesystem::path& part : relative) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

constexpr std::string_view kBackupExt = ".bak";
} // namespace

std::optional<std::string> FindStockFile(const std::string& gameFolder,
                                         const std::string& relativePath,
                                         const std::string& stockFolder) {
    const std::filesystem::path relative = Utf8Path(relativePath);
    if (!StaysInside(relative)) {
        return std::nullopt;
    }
    if (!stockFolder.empty()) {
        const std::filesystem::path inStock = Utf8Path(stockFolder) / relative;
        if (IsFile(inStock)) {
            return Utf8Text(inStock);
        }
    }
    const std::string backup = BackupFileName(Utf8Text(Utf8Path(gameFolder) / relative));
    if (IsFile(Utf8Path(backup))) {
        return backup;
    }
    return std::nullopt;
}

TPodFileInfo DataFileKind(std::string_view fileName) {
    const std::string ext = ExtractFileExt(fileName);
    if (SameTextAscii(ext, kBackupExt)) {
        // Only the view is shortened, not the caller's string: "city.bl4.bak" goes from 12
        // characters to 8, "city.bl4".
        fileName.remove_suffix(kBackupExt.size());
    }
    return GetPodFileInfo(fileName);
}

void OpenStockPodFile(const std::string& stockPath, const TPodFileInfo& kind, TPodFile& file) {
    LoadPodFile(stockPath, file);
    // Must come between the load and the scan, so that the scan sees the given kind and not one
    // left by the load.
    file.Info = kind;
    ScanPodFile(file);
}

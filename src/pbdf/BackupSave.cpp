#include "pbdf/BackupSave.h"

#include <filesystem>
#include <system_error>

#include "pbdf/PodBdfStream.h"
#include "platform/FileUtils.h"

std::string BackupFileName(const std::string& fileName) {
    return fileName + ".bak";
}

void SaveWithBackup(const TPodBdfStream& stream, const std::string& fileName) {
    const std::string backup = BackupFileName(fileName);
    bool linked = false;
    bool moved = false;
    if (FileExists(fileName) && !FileExists(backup) && !DirectoryExists(backup)) {
        // A second name keeps the old file in place until the new one replaces it whole (and
        // the new one inherits its permissions); a move serves file systems without links.
        linked = LinkFileNoReplace(fileName, backup);
        moved = !linked && MoveFileNoReplace(fileName, backup);
    }
    try {
        stream.SaveToFile(fileName);
        if (moved) {
            // The new file was written with nothing to replace: it takes the old file's bits.
            std::error_code ec;
            const auto bits = std::filesystem::status(backup, ec).permissions();
            if (!ec) {
                std::filesystem::permissions(fileName, bits, ec);
            }
        }
    } catch (...) {
        if (linked) {
            std::error_code ignored;
            std::filesystem::remove(backup, ignored);
        } else if (moved) {
            MoveFileNoReplace(backup, fileName);
        }
        throw;
    }
}

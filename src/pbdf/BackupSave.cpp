#include "pbdf/BackupSave.h"

#include <filesystem>
#include <system_error>

#include "pbdf/PodBdfStream.h"
#include "platform/FileUtils.h"
#include "platform/SafeFileWriter.h"

std::string BackupFileName(const std::string& fileName) {
    return fileName + ".bak";
}

void SaveWithBackup(const TPodBdfStream& stream, const std::string& fileName) {
    const std::string backup = BackupFileName(fileName);
    bool linked = false;
    bool moved = false;
    // No backup of a file the writer will not replace: the save fails with its own error, and on
    // Windows a second name of a read-only file could not be removed again.
    if (FileExists(fileName) && !FileExists(backup) && !DirectoryExists(backup) &&
        !TSafeFileWriter::TargetRefusal(fileName)) {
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
            const auto bits = std::filesystem::status(Utf8Path(backup), ec).permissions();
            if (!ec) {
                std::filesystem::permissions(Utf8Path(fileName), bits, ec);
            }
        }
    } catch (...) {
        if (linked) {
            std::error_code ignored;
            std::filesystem::remove(Utf8Path(backup), ignored);
        } else if (moved) {
            MoveFileNoReplace(backup, fileName);
        }
        throw;
    }
}

#include "pbdf/BackupSave.h"

#include <filesystem>
#include <system_error>

#include "pbdf/PodBdfStream.h"
#include "platform/FileUtils.h"
#include "platform/SafeFileWriter.h"

std::string BackupFileName(const std::string& fileName) {
    return fileName + ".bak";
}

namespace {
// How the old file was kept, so that a failed save can undo it.
enum class TBackup { None, Linked, Moved, Copied };

// Keeps the file the writer is about to replace as its backup, when the backup name is free.
// The backup lies beside the file actually written: for a symbolic link, beside the file it
// leads to. A file of one name gets a second name (a hard link), which keeps the old file in
// place until the new one replaces it whole, or is moved where there are no links; a file of
// several names is written in place, so its old bytes are copied. A failure here is no error:
// the save goes on without a backup.
TBackup MakeBackup(const TSafeFileWriter& out) {
    const TWriteTarget& target = out.Target();
    const std::string backup = BackupFileName(target.Path);
    if (FileExists(backup) || DirectoryExists(backup)) {
        return TBackup::None;
    }
    if (target.Kind == TTargetKind::File) {
        if (LinkFileNoReplace(target.Path, backup)) {
            return TBackup::Linked;
        }
        return MoveFileNoReplace(target.Path, backup) ? TBackup::Moved : TBackup::None;
    }
    if (target.Kind == TTargetKind::LinkedFile) {
        return CopyFileNoReplace(target.Path, backup) ? TBackup::Copied : TBackup::None;
    }
    return TBackup::None; // nothing there yet, or a device or FIFO
}
} // namespace

void SaveWithBackup(const TPodBdfStream& stream, const std::string& fileName) {
    // The writer looks at the target before the backup adds a name to it, and refuses a target
    // it will not write (a folder, a read-only file) before any backup is made: on Windows a
    // second name of a read-only file could not be removed again.
    stream.RefuseBlockLengthOne(fileName);
    TSafeFileWriter out(fileName);
    const std::string backup = BackupFileName(out.Target().Path);
    const TBackup kept = MakeBackup(out);
    try {
        stream.WriteEncoded(out, fileName);
        out.Commit();
        if (kept == TBackup::Moved) {
            // The new file was written with nothing to replace: it takes the old file's bits.
            std::error_code ec;
            const auto bits = std::filesystem::status(Utf8Path(backup), ec).permissions();
            if (!ec) {
                std::filesystem::permissions(Utf8Path(out.Target().Path), bits, ec);
            }
        }
    } catch (...) {
        // Written in place, a file that failed part-way holds new and old bytes: its copy then
        // stays as the backup.
        if (kept == TBackup::Linked || (kept == TBackup::Copied && !out.TargetPartlyWritten())) {
            std::error_code ignored;
            std::filesystem::remove(Utf8Path(backup), ignored);
        } else if (kept == TBackup::Moved) {
            MoveFileNoReplace(backup, out.Target().Path);
        }
        throw;
    }
}

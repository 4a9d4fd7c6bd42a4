#pragma once
// The operating system's part of TSafeFileWriter: a file being written beside its target, and
// its publication under the target's name. PendingFilePosix.cpp implements it for POSIX
// systems, PendingFileWindows.cpp for Windows, with the same three functions.
//
//   TPendingFile file = CreatePendingFile(target);   // EFCreateError(target) when impossible
//   ... write through file.Handle ...
//   PublishPendingFile(file, target);                 // flushed, then replaces the target
//   FlushFolder(FolderOfTarget(target));              // the new name flushed to the disk
//   DiscardPendingFile(file);                         // after a failure: nothing is left

#include <cstddef>
#include <cstdint>
#include <string>

// What stands at a write's target, looked at before anything is written, and how it is written:
enum class TTargetKind {
    Absent,     // nothing yet: a new file is linked into place
    File,       // a regular file of one name: replaced whole by a rename
    LinkedFile, // a regular file of several names (hard links): written into in place, so
                // that every name keeps showing it
    Stream,     // a character device, FIFO or socket: written into directly, as a stream
};

struct TWriteTarget {
    TTargetKind Kind = TTargetKind::Absent;
    // The file to write: for a symbolic link, the file its chain of links leads to (relative
    // links taken from the folder of the link), so that the link stays a link; else the name
    // given. A stream keeps the name given.
    std::string Path;
};

// Looks at what is at targetName without following it, then follows symbolic links. Raises
// EFCreateError(targetName) with the reason for a target no write may go to: a folder, a block
// device, a chain of links that loops.
TWriteTarget InspectWriteTarget(const std::string& targetName);

// Opens a Stream target for writing, as TFileStream::THandle. A FIFO no program reads from is
// refused at once (EFCreateError(targetName), EFileRefusal::NoReader), never waited for; a
// socket is connected to.
std::intptr_t OpenStreamTarget(const TWriteTarget& target, const std::string& targetName);

struct TPendingFile {
    // The open file as TFileStream::THandle: a descriptor on POSIX, a HANDLE on Windows.
    std::intptr_t Handle = -1;
    // The temporary file's name; empty for an unnamed temporary file, which vanishes by itself
    // when its descriptor closes (also when the process dies).
    std::string Name;
};

// Opens a new temporary file in the target's folder: unnamed where the file system allows it,
// else named by PendingNameTemplate.
TPendingFile CreatePendingFile(const std::string& targetName);

// Makes the written file the target: sets its owner, group and permission bits (those of the
// file it replaces, as far as the process may set them, else the usual 0666 less umask; on
// Windows the replaced file's attributes and access rights),
// flushes it to the disk and gives it the target's name in one atomic step (TSafeFileWriter
// then flushes the folder).
// Closes the file in every case. On success the file
// holds no temporary name any more; on failure (EWriteError, EFCreateError(target)) the target
// is as it was and DiscardPendingFile removes what is left.
void PublishPendingFile(TPendingFile& file, const std::string& targetName);

// The LinkedFile way: copies the written file's bytes into the target file itself (its names,
// owner and permission bits stay as they are), cuts it to their length and flushes it. Room for
// a longer file is reserved before the first old byte is overwritten, so a full disk fails
// with the target as it was; a failure after that point (or a crash) leaves the target part
// new, part old. Closes the file in every case; raises EWriteError or EFCreateError(targetName),
// with overwritten set to whether any old byte had been overwritten by then.
void CopyPendingFileInto(TPendingFile& file, const std::string& targetName, bool& overwritten);

// Closes the file and removes the temporary name, where there still is one.
void DiscardPendingFile(TPendingFile& file);

// The folder that holds targetName: its path, or "." for a bare name.
std::string FolderOfTarget(const std::string& targetName);

// Flushes a folder's entries (new names) to the disk, where the system has such a flush
// (Windows has none: its renames are written through). A folder that cannot be flushed is
// left as it is: the files in it are in place already.
void FlushFolder(const std::string& folder);

// The template of a temporary file's name beside targetName, its last six characters "XXXXXX"
// to be replaced: ".NAME.velvane-XXXXXX" in the target's folder, NAME cut short (never inside
// a UTF-8 character) so that the whole name fits nameMax bytes.
std::string PendingNameTemplate(const std::string& targetName, size_t nameMax);

// The template's trailing "XXXXXX" replaced by random letters and digits.
std::string RandomPendingName(std::string pattern);

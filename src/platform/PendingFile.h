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

// Makes the written file the target: sets its permission bits (those of the file it replaces,
// else the usual 0666 less umask; on Windows the replaced file's attributes and access rights),
// flushes it to the disk and gives it the target's name in one atomic step (TSafeFileWriter
// then flushes the folder).
// Closes the file in every case. On success the file
// holds no temporary name any more; on failure (EWriteError, EFCreateError(target)) the target
// is as it was and DiscardPendingFile removes what is left.
void PublishPendingFile(TPendingFile& file, const std::string& targetName);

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

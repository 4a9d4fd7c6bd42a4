#pragma once
// The file-system faults the fault suites cause, and what they compare before and after: every
// file of a folder with its bytes, a folder no one may write into (root included), and a cap
// on the size of the files this process writes (a disk that fills part-way). FolderFaultsPosix.cpp
// and FolderFaultsWindows.cpp arrange the faults on each system; Windows can arrange neither.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "LittleEndian.h"

namespace fixtures {

// Every regular file below folder, hidden ones included, by its path relative to folder (UTF-8).
std::map<std::string, Bytes> FolderBytes(const std::filesystem::path& folder);

// While alive, nothing can be created in or removed from the folder: its mode is 0555 and, for
// root (whom mode bits do not stop), it is immutable. Active() is false where that cannot be
// arranged (no immutable flag on this file system, or root without the capability; Windows,
// whose read-only attribute on a folder does not stop files being made in it).
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path folder);
    ~ReadOnlyFolder() { Release(); }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool Active() const { return active_; }
    // Makes the folder writable again before the end of the scope.
    void Release();

private:
    std::filesystem::path folder_;
    bool active_ = false;
    bool immutable_ = false;
};

// While alive, no file this process writes may grow past limit bytes: writes fail part-way as
// on a full disk (SIGXFSZ ignored, as the programs' entries do). POSIX only: Windows has no such
// limit, and there it caps nothing.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t limit);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    std::uint64_t previousSoft_ = 0;
    void (*previousHandler_)(int) = nullptr;
};

// Makes a FIFO at path (a file that is neither a regular file nor a folder, which a reader must
// refuse at once). False where that cannot be done: Windows keeps no named pipes in its folders.
bool MakeFifo(const std::filesystem::path& path);

} // namespace fixtures

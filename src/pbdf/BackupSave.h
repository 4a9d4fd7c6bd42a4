#pragma once
// Saving over a file with a one-time backup, as both the window's Save and the CLI do it:
// the first save over NAME keeps the old file as NAME.bak; later saves replace NAME alone, so
// the backup keeps the oldest version.

#include <string>

class TPodBdfStream;

// The backup name of fileName: its full name with ".bak" appended.
std::string BackupFileName(const std::string& fileName);

// When fileName exists and its backup name does not, the old file gets the backup name (a
// failure there is not an error: the save goes on without a backup); then the stream is saved
// encoded to fileName. Should the save fail, the old file is still there under its own name
// and no new backup is left behind. A symbolic link is followed: the file it leads to is
// backed up beside itself and replaced. A file of several names (hard links) is copied to the
// backup and then written in place; should that write fail part-way, the copy stays. A device
// or FIFO is written into, with no backup.
void SaveWithBackup(const TPodBdfStream& stream, const std::string& fileName);

#pragma once
// TSafeFileWriter: every file the program writes goes through this stream. The bytes go to a
// temporary file in the target's folder (unnamed where the file system allows it, so that not
// even a killed process leaves it behind); Commit() flushes it to the disk and puts it in the
// target's place in one atomic rename, keeping the replaced file's permission bits, then
// flushes the folder (or leaves that to the end of a TFolderFlushBatch, below). Without Commit()
// (an error passed) the temporary file is removed and an existing target stays exactly as it was.
//
//   TSafeFileWriter out(name);   // raises EFCreateError(name) when the folder is not writable,
//                                // name is a folder, or name is a read-only file
//   out.WriteBuffer(...);        // raises EWriteError on a full disk
//   out.Commit();                // raises EWriteError when the flush fails, EFCreateError(name)
//                                // when the rename fails
//
// The operating system's part lives in PendingFile.h and its platform's source.

#include <set>
#include <string>
#include <system_error>

#include "platform/FileStream.h"
#include "platform/PendingFile.h"

class TSafeFileWriter : public TFileStream {
public:
    explicit TSafeFileWriter(const std::string& targetName);
    ~TSafeFileWriter() override;

    void Commit();

    // Why the writer refuses the target (a folder: is_a_directory; a read-only file:
    // permission_denied), or an empty code when it does not.
    static std::error_code TargetRefusal(const std::string& targetName);

private:
    TSafeFileWriter(const std::string& targetName, TPendingFile pending);

    std::string targetName_;
    // The temporary file: its name from the start, its descriptor once Commit() takes it back
    // from the stream.
    TPendingFile pending_;
    bool committed_ = false;
};

// While one is alive on this thread, the safe writers' folder flushes wait for its end, where
// every folder met is flushed once: a command writing many files into one folder (export-all)
// pays one folder flush instead of one a file. Each file is still flushed before it takes its
// name, so no name ever shows a partial file; only names given since the batch began may be
// lost to a power failure before it ends. A batch inside another leaves the flushes to the
// outer one.
class TFolderFlushBatch {
public:
    TFolderFlushBatch();
    ~TFolderFlushBatch();
    TFolderFlushBatch(const TFolderFlushBatch&) = delete;
    TFolderFlushBatch& operator=(const TFolderFlushBatch&) = delete;

    // Keeps folder for the flush at the active batch's end; false when no batch is active.
    static bool Defer(const std::string& folder);

private:
    std::set<std::string> folders_;
    TFolderFlushBatch* outer_;
};

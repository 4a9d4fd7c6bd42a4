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
// What is at the target decides how it is written (TWriteTarget, looked at first, without
// following it): a regular file is replaced as above; a symbolic link is followed, and the file
// it leads to is replaced (the link stays a link); a file with several hard links is written
// into in place once the temporary file is complete, so that all its names keep showing it; a
// character device, FIFO or socket is written into directly, with no temporary file, no
// rename and nothing to flush (Commit() only marks the end).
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

    // What was at the target when the writer was made, and so how it is written.
    const TWriteTarget& Target() const { return target_; }
    // After a failed Commit() into a file of several names (written in place): whether old
    // bytes had been overwritten, so that the target is no longer the old file.
    bool TargetPartlyWritten() const { return partlyWritten_; }

    // Why the writer refuses the target (a folder: is_a_directory; a read-only file:
    // permission_denied), or an empty code when it does not.
    static std::error_code TargetRefusal(const std::string& targetName);

private:
    struct TOpened {
        TWriteTarget Target;
        TPendingFile Pending; // no name and the stream target's handle, for a Stream
    };
    static TOpened Open(const std::string& targetName);
    TSafeFileWriter(const std::string& targetName, TOpened opened);

    std::string targetName_;
    TWriteTarget target_;
    // The temporary file: its name from the start, its descriptor once Commit() takes it back
    // from the stream.
    TPendingFile pending_;
    bool committed_ = false;
    bool partlyWritten_ = false;
};

// Raises an EStreamError naming both when target leads to the very file input does (a link or
// a second name of it included): a command writes its output over its own input only where
// saving that file is its job.
void RefuseWritingOverInput(const std::string& target, const std::string& input);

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

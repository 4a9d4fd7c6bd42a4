#pragma once
// TSafeFileWriter: every file the program writes goes through this stream. The bytes go to a
// temporary file in the target's folder; Commit() renames it over the target, keeping the
// replaced file's permission bits. Without Commit() (an error passed) the temporary file is
// removed and an existing target stays exactly as it was.
//
//   TSafeFileWriter out(name);   // raises EFCreateError(name) when the folder is not writable,
//                                // name is a folder, or name is a read-only file
//   out.WriteBuffer(...);        // raises EWriteError on a full disk
//   out.Commit();                // raises EFCreateError(name) when the rename fails

#include <string>

#include "platform/FileStream.h"

class TSafeFileWriter : public TFileStream {
public:
    explicit TSafeFileWriter(const std::string& targetName);
    ~TSafeFileWriter() override;

    void Commit();

private:
    struct TTempFile {
        int Fd;
        std::string Name;
    };
    static TTempFile CreateTemp(const std::string& targetName);
    TSafeFileWriter(const std::string& targetName, TTempFile temp);

    std::string targetName_;
    std::string tempName_;
    bool committed_ = false;
};

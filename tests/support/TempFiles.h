#pragma once
// Files for a test: a temporary folder of its own, and whole files written and read back.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "LittleEndian.h"

namespace fixtures {

// A fresh temporary folder, removed with everything in it afterwards (also when a test made it
// read-only).
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The UTF-8 name of name (UTF-8) in the folder, as the program's functions take it.
    std::string File(const std::string& name) const;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A path in UTF-8, the encoding of the program's file names on every system (path::string()
// gives the Windows code page there).
std::string PathText(const std::filesystem::path& path);

// Whole files by UTF-8 name. Writes the whole file, replacing any of that name; raises
// std::runtime_error on failure.
void WriteFile(const std::string& name, const uint8_t* data, size_t size);
void WriteFile(const std::string& name, const Bytes& bytes);

// The whole file; raises std::runtime_error when it cannot be read.
Bytes ReadFile(const std::string& name);

// Puts the file from (UTF-8) in the place of to in one step, replacing a file there, as an
// editor that saves by renaming does (rename() on Windows refuses an existing target). False
// when it cannot.
bool RenameOver(const std::string& from, const std::string& to);

} // namespace fixtures

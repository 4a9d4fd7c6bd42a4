#pragma once
// File-system helpers in the program's terms. Paths are the platform's: on Linux the separator
// is '/'; on Windows '\\' and '/' both are, and "C:" ends a drive's name. File names are UTF-8
// on every system (FileUtilsPosix.cpp and FileUtilsWindows.cpp hold the file-system calls).

#include <filesystem>
#include <string>
#include <string_view>

// The extension with its dot ("a/b.BL4" gives ".BL4"): the text from the last dot, provided no
// path separator ('/', '\\') or drive colon follows it; otherwise "".
std::string ExtractFileExt(std::string_view path);
// The name without its folder ("a/b.bl4" gives "b.bl4").
std::string ExtractFileName(std::string_view path);
// The folder up to and including the last separator ("a/b.bl4" gives "a/"), or "".
std::string ExtractFilePath(std::string_view path);

// The UTF-8 name as a std::filesystem::path (whose std::string constructor would read the name
// in the Windows code page).
std::filesystem::path Utf8Path(std::string_view path);
// The path's name in UTF-8 (path::string() would give the Windows code page), with forward
// slashes where generic is true.
std::string Utf8Text(const std::filesystem::path& path, bool generic = false);

// True for an existing file that is not a folder.
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

// Renames from to to, never replacing an existing to. Returns false when nothing moved. Where
// the file system can neither refuse an existing name in a rename nor make hard links, it
// renames while to is free (a program creating to at that very moment would lose it).
bool MoveFileNoReplace(const std::string& from, const std::string& to);

// Gives the file a second name (a hard link), never replacing an existing to.
bool LinkFileNoReplace(const std::string& from, const std::string& to);

// Copies the file from to the new name to (never replacing an existing to), with from's
// permission bits (and, where the process may set them, owner and group), flushed to the disk.
// Returns false, leaving no to behind, when that fails.
bool CopyFileNoReplace(const std::string& from, const std::string& to);

// Whether the two names lead to one and the same file (links followed): same device and inode,
// on Windows same volume and file index. False when either cannot be looked at.
bool SameFile(const std::string& a, const std::string& b);

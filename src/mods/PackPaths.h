#pragma once
// The data-file paths a mod pack or the journal names, relative to the game folder. Nothing in
// a pack decides a path on its own: a path is used only when it is relative, written with
// forward slashes, free of "..", drive letters, backslashes and control bytes, names no device
// Windows reserves, ends in the extension of a known file kind, and names an existing regular
// file that lies inside the game folder (symbolic links are followed only while they stay in it).
//
//   std::string root = GameFolderPath(dir);                 // raises when dir is no folder
//   TGameFilePath found = ResolveGameFile(root, "data/city.bl4");
//   if (!found.Problem.empty()) ... else open found.Path
//
// A component whose letter case differs from the disk's is found too, when exactly one entry of
// its folder matches it (game files copied from a CD are often upper case).

#include <string>
#include <string_view>

// Why path may not name a data file of the game folder, or "" when it may.
std::string PackPathProblem(std::string_view path);

// The game folder's full name with every link resolved, in UTF-8. Raises EStreamError naming
// gameDir when it is not a folder.
std::string GameFolderPath(const std::string& gameDir);

struct TGameFilePath {
    std::string Relative; // as the disk spells it, '/' between components
    std::string Path;     // the full name, for opening and saving
    std::string Problem;  // why there is no such file, or ""
};

// The data file path names inside gameFolder (as GameFolderPath gives it).
TGameFilePath ResolveGameFile(const std::string& gameFolder, std::string_view path);

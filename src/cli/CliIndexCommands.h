#pragma once
// The commands of velvane-cli that work on a whole game folder or on two versions of a file:
// `index` and `diff`, thin users of the workspace core (src/workspace). Errors as in
// CliCommands.h.

#include <iosfwd>
#include <string>

// Lists every data file under folder with its report and texture count (json: with each
// texture, in the shape `list --json` prints). Raises TCliError after listing them all when a
// file could not be read.
void IndexCommand(const std::string& folder, bool json, std::ostream& out);

// Which textures differ between a and b, two files of one kind or two folders file by file (b
// the newer); imagesFolder, when given, receives a difference picture (PNG) of each texture that
// changed. Raises TCliError after listing everything when a file could not be compared.
void DiffCommand(const std::string& a, const std::string& b, const std::string& imagesFolder,
                 std::ostream& out);

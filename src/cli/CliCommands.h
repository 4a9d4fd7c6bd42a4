#pragma once
// The commands of velvane-cli, each a thin user of the core. They raise TCliError or
// EStreamError (or another std::exception) for errors the user caused, and TUsageError for bad
// arguments.

#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>

#include "textures/TextureImages.h"

class TUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void InfoCommand(const std::string& file, std::ostream& out);
void DumpCommand(const std::string& file, const std::string& target, std::ostream& out);
void SaveCommand(const std::string& file, const std::string& target);
void ListCommand(const std::string& file, bool json, std::ostream& out);
void ExportCommand(const std::string& file, long long index, const std::string& target,
                   const std::string& format);
void ExportAllCommand(const std::string& file, const std::string& folder, const std::string& format,
                      std::ostream& out);
// remap: "nearest", "dither" (any case) or "" for none.
void ImportCommand(const std::string& file, long long index, const std::string& image,
                   const std::string& format, const std::string& output,
                   const std::string& remap = "");
// Imports DIR/NAME.i.EXT, as export-all names them, into every texture that has one; one save,
// and none when no image changes anything. A folder without any such image is an error.
void ImportAllCommand(const std::string& file, const std::string& folder, const std::string& format,
                      const std::string& output, std::ostream& out, const std::string& remap = "");

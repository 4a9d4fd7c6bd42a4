#pragma once
// The commands of velvane-cli on rectangles' regions (--rect, --rects): one region exported or
// imported alone, and every region of a file exported with a manifest and brought back. Errors
// are raised as the other commands raise them (CliCommands.h).

#include <iosfwd>
#include <string>

// The region of rectangle rect (its index in the texture's list, or its name) of texture
// index, as an image of its own size.
void ExportRegionCommand(const std::string& file, long long index, const std::string& rect,
                         const std::string& target, const std::string& format);
// An image of the region's size into that region alone; saves FILE (or output) once.
void ImportRegionCommand(const std::string& file, long long index, const std::string& rect,
                         const std::string& image, const std::string& format,
                         const std::string& output, const std::string& remap);
// One image per rectangle of every texture into folder, then the manifest NAME.regions.json.
// Rectangles that cover no pixels are left out, each with a warning on err.
void ExportAllRegionsCommand(const std::string& file, const std::string& folder,
                             const std::string& format, std::ostream& out, std::ostream& err);
// The images the manifest in folder names back into their regions; every image checked before
// anything is written, then one save.
void ImportAllRegionsCommand(const std::string& file, const std::string& folder,
                             const std::string& output, std::ostream& out,
                             const std::string& remap);

#pragma once
// The file report shown after a file is opened, shared by the window and the CLI: lines 1 to 4
// describe the loaded stream, lines 5 to 10 the file kind row of the file's extension.

#include <string>
#include <string_view>
#include <vector>

#include "pbdf/PbdfFileCheck.h"
#include "pbdf/PodFileInfo.h"

class TPodBdfStream;

// Lines 1-4: empty, XorKey, BlockLength, Size (hex, then decimal grouped by separator), of a
// loaded stream or of what a check of the file found (the same values).
std::vector<std::string> FileReportStreamLines(const TPodBdfStream& stream,
                                               std::string_view thousandsSeparator);
std::vector<std::string> FileReportStreamLines(const TPbdfFileCheck& found,
                                               std::string_view thousandsSeparator);
// Lines 5-10: empty, Typ name, Ver, Ext, Key, Len.
std::vector<std::string> FileReportKindLines(const TPodFileInfo& info);
// All ten lines.
std::vector<std::string> FormatFileReport(const TPodBdfStream& stream, const TPodFileInfo& info,
                                          std::string_view thousandsSeparator);
std::vector<std::string> FormatFileReport(const TPbdfFileCheck& found, const TPodFileInfo& info,
                                          std::string_view thousandsSeparator);

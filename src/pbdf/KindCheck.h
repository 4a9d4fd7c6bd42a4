#pragma once
// Whether a loaded file looks like the kind its extension names. Loading never consults the
// file kind table: the key comes from the file's first word and the block length from its
// checksums, so random bytes, an empty file, a file cut short or one with a damaged first
// checksum all load without a word. The window and the CLI show this warning for them instead;
// nothing is refused for it.
//
//   const TFirstBlockCheck check = CheckFirstBlock(stream, info);
//   if (auto warning = KindMismatchWarning(ExtractFileName(file), stream, info, check)) ...

#include <optional>
#include <string>

#include "pbdf/PbdfFileCheck.h"
#include "pbdf/PodFileInfo.h"

class TPodBdfStream;

// The first block of the kind's length (info.Len words) of a file loaded without blocks,
// checked against its checksum word with its words decoded by the kind's key. Made from the
// loaded content, which then holds every word of the file, checksum words included.
enum class TFirstBlockCheck {
    NotMade, // the file was loaded in blocks, is shorter than one such block, or has no kind
    Passes,  // the block is whole under the kind's key: the file's key alone is off
    Fails,   // the block's checksum does not match: damaged, or another kind of file
};
TFirstBlockCheck CheckFirstBlock(const TPodBdfStream& stream, const TPodFileInfo& info);
// The same check from what a check of the file found and the first bytes of the content it
// would load (at least info.Len words of them where the content holds as many), so that a
// caller that keeps no content decodes only the first block.
TFirstBlockCheck CheckFirstBlock(const TPbdfFileCheck& found, const uint8_t* contentStart,
                                 const TPodFileInfo& info);
// The same check made by reading the first block of fileName (as found) and decoding it alone.
// Raises the errors of opening and reading the file.
TFirstBlockCheck CheckFirstBlockOfFile(const std::string& fileName, const TPbdfFileCheck& found,
                                       const TPodFileInfo& info);

// Nothing when the extension names no kind (row 0) or the loaded key and block length are the
// row's; else the warning, naming the file as fileName gives it:
//   demo.bl4 does not look like a Circuit file: expected key $4B21 in blocks of $1000 words,
//   found key $E646BCDA without blocks; the checksum of its first block does not match,
//   the likely cause
std::optional<std::string> KindMismatchWarning(const std::string& fileName,
                                               const TPodBdfStream& stream,
                                               const TPodFileInfo& info,
                                               TFirstBlockCheck firstBlock);
// The same from what a check of the file found.
std::optional<std::string> KindMismatchWarning(const std::string& fileName,
                                               const TPbdfFileCheck& found,
                                               const TPodFileInfo& info,
                                               TFirstBlockCheck firstBlock);

/*
 * Builds the file report as separate strings, without line ends. The overloads that take a stream
 * pack its key, block length and size into a TPbdfFileCheck and pass that on, so a loaded stream
 * and a mere check give the same text for the same values. FormatFileReport appends the kind lines
 * to the stream lines.
 */
#include "pbdf/FileReport.h"

#include "pbdf/PodBdfStream.h"
#include "platform/TextUtils.h"

std::vector<std::string> FileReportStreamLines(const TPbdfFileCheck& found,
                                               std::string_view thousandsSeparator) {
    return {
        "",
        "  XorKey     : $" + Hex8(found.XorKey),
        "  BlockLength: $" + Hex8(static_cast<uint32_t>(found.BlockLength)),
        "  Size       : $" + Hex8(static_cast<uint32_t>(found.Size)) + " (" +
            FormatThousands(found.Size, thousandsSeparator) + " Bytes)",
    };
}

std::vector<std::string> FileReportStreamLines(const TPodBdfStream& stream,
                                               std::string_view thousandsSeparator) {
    return FileReportStreamLines(TPbdfFileCheck{stream.XorKey, stream.BlockLength, stream.Size()},
                                 thousandsSeparator);
}

std::vector<std::string> FileReportKindLines(const TPodFileInfo& info) {
    // A Typ beyond the table takes the name of row 0, which keeps the index in range.
    const char* typeName = info.Typ < PodTypeCount ? PodTypeNames[info.Typ] : PodTypeNames[0];
    // The empty first string sets this part off from the stream lines when both are joined.
    return {
        "",
        std::string("  Typ: ") + typeName,
        "  Ver: " + std::to_string(info.Ver),
        std::string("  Ext: '") + info.Ext + "'",
        "  Key: $" + Hex8(info.Key),
        "  Len: $" + Hex8(info.Len),
    };
}

std::vector<std::string> FormatFileReport(const TPbdfFileCheck& found, const TPodFileInfo& info,
                                          std::string_view thousandsSeparator) {
    std::vector<std::string> lines = FileReportStreamLines(found, thousandsSeparator);
    const std::vector<std::string> kind = FileReportKindLines(info);
    lines.insert(lines.end(), kind.begin(), kind.end());
    return lines;
}

std::vector<std::string> FormatFileReport(const TPodBdfStream& stream, const TPodFileInfo& info,
                                          std::string_view thousandsSeparator) {
    return FormatFileReport(TPbdfFileCheck{stream.XorKey, stream.BlockLength, stream.Size()}, info,
                            thousandsSeparator);
}

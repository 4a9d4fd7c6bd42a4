#include "pbdf/FileReport.h"

#include "pbdf/PodBdfStream.h"
#include "platform/TextUtils.h"

std::vector<std::string> FileReportStreamLines(const TPodBdfStream& stream,
                                               std::string_view thousandsSeparator) {
    const auto size = static_cast<uint32_t>(stream.Size());
    return {
        "",
        "  XorKey     : $" + Hex8(stream.XorKey),
        "  BlockLength: $" + Hex8(static_cast<uint32_t>(stream.BlockLength)),
        "  Size       : $" + Hex8(size) + " (" +
            FormatThousands(stream.Size(), thousandsSeparator) + " Bytes)",
    };
}

std::vector<std::string> FileReportKindLines(const TPodFileInfo& info) {
    const char* typeName = info.Typ < PodTypeCount ? PodTypeNames[info.Typ] : PodTypeNames[0];
    return {
        "",
        std::string("  Typ: ") + typeName,
        "  Ver: " + std::to_string(info.Ver),
        std::string("  Ext: '") + info.Ext + "'",
        "  Key: $" + Hex8(info.Key),
        "  Len: $" + Hex8(info.Len),
    };
}

std::vector<std::string> FormatFileReport(const TPodBdfStream& stream, const TPodFileInfo& info,
                                          std::string_view thousandsSeparator) {
    std::vector<std::string> lines = FileReportStreamLines(stream, thousandsSeparator);
    const std::vector<std::string> kind = FileReportKindLines(info);
    lines.insert(lines.end(), kind.begin(), kind.end());
    return lines;
}

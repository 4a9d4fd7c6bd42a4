/*
 * Turns texture and rectangle records into lines of text without changing them. The hexadecimal
 * lines go through HexLine, and TextureDetailLines ends with the same plain line that
 * TextureFormLine gives on its own.
 */
#include "ui/TextureDetails.h"

#include "platform/TextUtils.h"

namespace {

QString HexLine(const char* label, uint32_t value) {
    return QString::fromLatin1(label) + QLatin1Char('$') + QString::fromLatin1(Hex8(value));
}

} // namespace

QString RectangleName(const TPodTextureRect& rect) {
    const std::string name = rect.NameText();
    // The length is passed along, so the text does not depend on a closing zero; Latin-1 maps each
    // byte to one character and cannot fail.
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

QStringList TextureDetailLines(const TPodTexture& texture) {
    // The cast keeps the low 32 bits, so a field holding -1 would read $FFFFFFFF.
    return {HexLine("  Width  : ", static_cast<uint32_t>(texture.Width)),
            HexLine("  Height : ", static_cast<uint32_t>(texture.Height)),
            HexLine("  PalData: ", static_cast<uint32_t>(texture.PalData)),
            HexLine("  PixData: ", static_cast<uint32_t>(texture.PixData)),
            QStringLiteral("  Count  : ") +
                QString::number(static_cast<qulonglong>(texture.Rects.size())),
            TextureFormLine(texture)};
}

QString TextureFormLine(const TPodTexture& texture) {
    return QStringLiteral("%1 x %2, %3")
        .arg(texture.Width)
        .arg(texture.Height)
        .arg(texture.IsPaletted() ? QStringLiteral("8-bit paletted")
                                  : QStringLiteral("RGB565 (direct colour)"));
}

QStringList RectangleDetailLines(const TPodTextureRect& rect) {
    return {QStringLiteral("  Name  : '") + RectangleName(rect) + QLatin1Char('\''),
            HexLine("  Left  : ", rect.Left), HexLine("  Top   : ", rect.Top),
            HexLine("  Right : ", rect.Right), HexLine("  Bottom: ", rect.Bottom)};
}

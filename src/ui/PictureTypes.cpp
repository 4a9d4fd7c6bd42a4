#include "ui/PictureTypes.h"

#include <QStringList>

#include <iterator>

#include "ui/FileDialogs.h"

QString PictureFilter() {
    QStringList entries;
    for (const TImageFormatInfo& format : ImageFormats) {
        const QString pattern = QStringLiteral("*.") + QString::fromLatin1(format.Name);
        entries << QString::fromLatin1(format.Description) + QStringLiteral(" (") + pattern +
                       QLatin1Char(')')
                << pattern;
    }
    return entries.join(QLatin1Char('|'));
}

TImageFormat PictureFormat(const TFileDialog& dialog) {
    // Entries are numbered from 1, in the table's order; 0 shows the first.
    const int entry = dialog.FilterIndex();
    const auto entries = static_cast<int>(std::size(ImageFormats));
    return ImageFormats[entry >= 1 && entry <= entries ? entry - 1 : 0].Format;
}

QString DefaultPictureExt(const TFileDialog& dialog) {
    return QString::fromLatin1(ImageFormatExtension(PictureFormat(dialog)));
}

/*
 * Builds the picture dialogs' filter strings from the ImageFormats table and reads a chosen entry
 * back out of them. The strings alternate description and pattern, parted by '|', and
 * ChosenPictureFormat relies on that layout. The naming functions append or swap extensions, and
 * ProposedPictureName also looks on disk for a file that exists.
 */
#include "ui/PictureTypes.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <vector>

#include "ui/FileDialogs.h"

namespace {

QString ExtensionOf(TImageFormat format) {
    return QString::fromLatin1(ImageFormatExtension(format));
}

} // namespace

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

QString ImportPictureFilter() {
    QStringList patterns;
    for (const TImageFormatInfo& format : ImageFormats) {
        patterns << QStringLiteral("*.") + QString::fromLatin1(format.Name);
    }
    // The ';' between the patterns is what ChosenPictureFormat later takes as the sign of an entry
    // without a single format.
    return QStringLiteral("All images (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")|") +
           patterns.join(QLatin1Char(';')) + QLatin1Char('|') + PictureFilter();
}

std::optional<TImageFormat> ChosenPictureFormat(const TFileDialog& dialog) {
    // Entries are numbered from 1; 0 shows the first. An entry of one format has the pattern
    // "*.ext".
    const QStringList parts = dialog.Filter.split(QLatin1Char('|'));
    const int entry = dialog.FilterIndex();
    const int entries = static_cast<int>(parts.size() / 2);
    const int chosen = entry >= 1 && entry <= entries ? entry : 1;
    // Entry 2 of "A|*.tga|B|*.bmp" has its pattern at part 3, counted from 0. For an empty filter
    // value() gives an empty string, which ends in nullopt below.
    const QString pattern = parts.value(2 * (chosen - 1) + 1);
    if (!pattern.startsWith(QStringLiteral("*.")) || pattern.contains(QLatin1Char(';'))) {
        return std::nullopt;
    }
    return ParseImageFormat(pattern.mid(2).toStdString());
}

TImageFormat PictureFormat(const TFileDialog& dialog) {
    return ChosenPictureFormat(dialog).value_or(TImageFormat::Tga);
}

QString DefaultPictureExt(const TFileDialog& dialog) {
    return ExtensionOf(PictureFormat(dialog));
}

QString WithPictureExtension(const QString& name, TImageFormat format) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot >= 0 ? name.mid(dot + 1) : QString();
    // A '/' after the last dot means the dot belongs to a folder: "a.b/city" has the tail
    // "b/city", so an extension is added and nothing is cut.
    const bool endsWithPicture = !extension.isEmpty() && !extension.contains(QLatin1Char('/')) &&
                                 ParseImageFormat(extension.toStdString()).has_value();
    return (endsWithPicture ? name.left(dot) : name) + QLatin1Char('.') + ExtensionOf(format);
}

QString ProposedPictureName(const QString& folder, const QString& texture, TImageFormat preferred) {
    std::vector<TImageFormat> order = {preferred};
    for (const TImageFormatInfo& info : ImageFormats) {
        if (info.Format != preferred) {
            order.push_back(info.Format);
        }
    }
    // QDir takes an empty path as the current directory, which must not be searched here.
    if (!folder.isEmpty()) {
        const QDir dir(folder);
        for (const TImageFormat format : order) {
            const QString name = texture + QLatin1Char('.') + ExtensionOf(format);
            if (QFileInfo(dir.filePath(name)).isFile()) {
                return name;
            }
        }
    }
    return texture + QLatin1Char('.') + ExtensionOf(preferred);
}

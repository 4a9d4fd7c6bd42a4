/*
 * Keeps the starting state of the picture dialogs in the settings and proposes the file name they
 * open with. The direction of a dialog, save or open, picks its settings group, so Export and
 * Import each remember their own folder and type. Restoring or offering a folder has to come
 * before proposing a picture, since both the type entry and the folder decide the name proposed.
 */
#include "ui/PictureDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <optional>

#include "ui/FileDialogs.h"
#include "ui/PictureTypes.h"

namespace {

QString SettingsGroup(const TFileDialog& dialog) {
    return dialog.Kind() == TFileDialog::TKind::Save ? QStringLiteral("ExportDialog")
                                                     : QStringLiteral("ImportDialog");
}

QString FolderKey(const TFileDialog& dialog) {
    return SettingsGroup(dialog) + QStringLiteral("/Folder");
}

QString TypeKey(const TFileDialog& dialog) {
    return SettingsGroup(dialog) + QStringLiteral("/Type");
}

// A folder as the dialogs keep it: absolute, ending with its separator.
QString FolderOf(const QString& file) {
    return QFileInfo(file).absolutePath() + QLatin1Char('/');
}

// Stored only when it changes: every store rewrites the settings file.
void Store(const QString& key, const QVariant& value) {
    QSettings settings;
    if (settings.value(key) != value) {
        settings.setValue(key, value);
    }
}

// A folder deleted since it was stored counts as none, so callers have only the empty string to
// test.
QString RememberedFolder(const TFileDialog& dialog, const QSettings& settings) {
    const QString folder = settings.value(FolderKey(dialog)).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

// The extension a name typed without one gets: the chosen entry's, none for "All images".
QString TypedNameExtension(const TFileDialog& dialog) {
    const std::optional<TImageFormat> format = ChosenPictureFormat(dialog);
    return format ? QString::fromLatin1(ImageFormatExtension(*format)) : QString();
}

} // namespace

void RestorePictureDialog(TFileDialog& dialog) {
    QSettings settings;
    bool valid = false;
    const int type = settings.value(TypeKey(dialog)).toInt(&valid);
    const int entries = static_cast<int>(TFileDialog::QtNameFilters(dialog.Filter).size());
    // Type entries count from 1. A missing or unreadable value leaves valid false, and a number
    // past the filter's last entry is ignored: with three entries, a stored 4 changes nothing.
    if (valid && type >= 1 && type <= entries) {
        dialog.SetFilterIndex(type);
    }
    if (const QString folder = RememberedFolder(dialog, settings); !folder.isEmpty()) {
        dialog.InitialDir = folder;
    }
}

void RememberPictureDialog(TFileDialog& dialog) {
    // FileName must hold the confirmed file: "/out/city.bl4.12.tga" gives "/out/", which the
    // dialog also starts in next time during this run.
    dialog.InitialDir = FolderOf(dialog.FileName);
    Store(FolderKey(dialog), dialog.InitialDir);
    Store(TypeKey(dialog), dialog.FilterIndex());
}

void OfferFolder(TFileDialog& dialog, const QString& folder, const QSettings& settings) {
    if (RememberedFolder(dialog, settings).isEmpty()) {
        dialog.InitialDir = folder;
    }
}

void ProposePicture(TFileDialog& dialog, const QString& texture) {
    dialog.SetDefaultExt(TypedNameExtension(dialog));
    if (dialog.Kind() == TFileDialog::TKind::Save) {
        // Export's name depends only on the texture and the type; unlike Import's below, it
        // doesn't look at what the folder holds.
        dialog.FileName = WithPictureExtension(texture, PictureFormat(dialog));
        return;
    }
    // Import proposes the texture's picture that is there, preferring the chosen type's.
    dialog.FileName = ProposedPictureName(dialog.InitialDir, texture,
                                          ChosenPictureFormat(dialog).value_or(TImageFormat::Tga));
}

void FollowPictureType(TFileDialog& dialog) {
    dialog.SetDefaultExt(TypedNameExtension(dialog));
    // Import keeps its name, since that names a file to read. An empty name is left empty, as it
    // would otherwise turn into a bare extension.
    if (dialog.Kind() == TFileDialog::TKind::Save && !dialog.FileName.isEmpty()) {
        dialog.FileName = WithPictureExtension(dialog.FileName, PictureFormat(dialog));
    }
}

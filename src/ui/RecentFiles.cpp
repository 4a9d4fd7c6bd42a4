/*
 * Keeps the list in a single settings value and builds the menu from it. Adding and removing both
 * read the stored list, edit that copy and write it back, so nothing is held in memory between
 * calls. The menu is a snapshot taken when it is filled, so a later change of the list shows only
 * after the next fill.
 */
#include "ui/RecentFiles.h"

#include <QAction>
#include <QMenu>
#include <QSettings>

namespace {

const QString RecentFilesKey = QStringLiteral("RecentFiles/Files");

// A menu caption shows a path's ampersands as such.
QString Escaped(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

QStringList RecentFiles() {
    return RecentFiles(QSettings());
}

QStringList RecentFiles(const QSettings& settings) {
    QStringList files = settings.value(RecentFilesKey).toStringList();
    files.removeAll(QString());
    // Empty and repeated entries go before the cut, so they take up none of the MaxRecentFiles
    // places.
    files.removeDuplicates();
    return files.mid(0, MaxRecentFiles);
}

void AddRecentFile(const QString& path) {
    QSettings settings;
    AddRecentFile(path, settings);
}

void AddRecentFile(const QString& path, QSettings& settings) {
    QStringList files = RecentFiles(settings);
    // Already newest: the settings file is not rewritten for a repeated Open.
    if (!files.isEmpty() && files.first() == path) {
        return;
    }
    // Taking the path out first moves it instead of repeating it: a, b, c with c opened again
    // becomes c, a, b.
    files.removeAll(path);
    files.prepend(path);
    settings.setValue(RecentFilesKey, files.mid(0, MaxRecentFiles));
}

void RemoveRecentFile(const QString& path) {
    QSettings settings;
    QStringList files = RecentFiles(settings);
    if (files.removeAll(path) > 0) {
        settings.setValue(RecentFilesKey, files);
    }
}

void ClearRecentFiles() {
    QSettings().remove(RecentFilesKey);
}

void FillRecentMenu(QMenu& menu, const std::function<void(const QString& path)>& open) {
    menu.clear();
    const QStringList files = RecentFiles();
    if (files.isEmpty()) {
        menu.addAction(QStringLiteral("No Recent Files"))->setEnabled(false);
        return;
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        // Entries 1 to 9 get their digit as the accelerator, the tenth 0.
        const QString number = QString::number((i + 1) % 10);
        const QString& path = files[i];
        QAction* entry =
            menu.addAction(QLatin1Char('&') + number + QLatin1Char(' ') + Escaped(path));
        // The capture copies path, though it is a reference here, so the entry still has its path
        // once files is gone.
        QObject::connect(entry, &QAction::triggered, &menu, [open, path] { open(path); });
    }
    menu.addSeparator();
    QObject::connect(menu.addAction(QStringLiteral("&Clear Menu")), &QAction::triggered, &menu,
                     [] { ClearRecentFiles(); });
}

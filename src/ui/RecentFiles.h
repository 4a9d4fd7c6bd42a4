#pragma once
// The files opened last, newest first, kept across runs in the settings for the File menu's
// Open Recent. A file enters the list each time it is opened and leaves it when it fails to
// open or the list grows past MaxRecentFiles.
//
//   AddRecentFile("/games/pod/city.bl4");
//   FillRecentMenu(*menu, [](const QString& path) { window.OpenFile(path); });

#include <QStringList>

#include <functional>

class QMenu;
class QSettings;

inline constexpr int MaxRecentFiles = 10;

// The list, newest first (absolute paths).
QStringList RecentFiles();
QStringList RecentFiles(const QSettings& settings);
// path (absolute) becomes the newest entry, once; settings is a command's own, when it has one.
void AddRecentFile(const QString& path);
void AddRecentFile(const QString& path, QSettings& settings);
void RemoveRecentFile(const QString& path);
void ClearRecentFiles();

// Makes menu's entries anew: one per recent file ("&1 /games/pod/city.bl4"), which calls open
// with its path, then "Clear Menu"; a disabled "No Recent Files" when the list is empty.
void FillRecentMenu(QMenu& menu, const std::function<void(const QString& path)>& open);

#pragma once
// The Help menu's windows: the keyboard shortcuts of the main window's commands, read from the
// actions themselves so that the list never disagrees with the keys, and About with the
// program's version and licence.

#include <QList>
#include <QString>

#include <utility>

class QWidget;

// Each command of window that has keys, with them as the keyboard shows them ("Ctrl+S"),
// in the order the window made its actions, then the keys and gestures that are no command's.
QList<std::pair<QString, QString>> ShortcutRows(const QWidget& window);
// Shows ShortcutRows in a plain dialog over window until it is closed.
void ShowShortcuts(QWidget* window);

// The About text: name, version, what it does, licence (rich text).
QString AboutText();
void ShowAbout(QWidget* window);

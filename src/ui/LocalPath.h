#pragma once
// File names between the window and the core: the core takes and gives them in UTF-8, its
// encoding on every system (the file system's on Linux; the core turns them into UTF-16 on
// Windows).

#include <QString>

#include <string>

inline std::string LocalPath(const QString& path) {
    return path.toStdString();
}

inline QString FromLocal(const std::string& text) {
    return QString::fromStdString(text);
}

#pragma once
// TFileStamp: what the window remembers of a file to notice that it changed: whether it
// exists, its size and its modification time. Taken again and compared, it tells "changed
// since" without reading the file.

#include <QDateTime>
#include <QFileInfo>
#include <QString>

struct TFileStamp {
    bool Exists = false;
    qint64 Size = -1;
    QDateTime Modified;

    static TFileStamp Of(const QString& path) {
        const QFileInfo info(path);
        if (!info.exists()) {
            return {};
        }
        return {true, info.size(), info.lastModified()};
    }

    friend bool operator==(const TFileStamp&, const TFileStamp&) = default;
};

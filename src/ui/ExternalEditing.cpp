#include "ui/ExternalEditing.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include "platform/StreamErrors.h"

namespace {

QByteArray HashOf(const QByteArray& content) {
    return QCryptographicHash::hash(content, QCryptographicHash::Sha256);
}

void WriteWhole(const QString& path, const QByteArray& content) {
    // Written beside and renamed over, so an editor that has the file open never sees half
    // of it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
        !file.commit()) {
        throw EFCreateError(path.toStdString());
    }
}

} // namespace

TExternalEditing::TExternalEditing(QObject* parent) : QObject(parent) {
    settle_.setSingleShot(true);
    settle_.setInterval(DefaultSettleInterval);
    connect(&settle_, &QTimer::timeout, this, &TExternalEditing::Settle);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this,
            &TExternalEditing::FileSystemChanged);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this,
            &TExternalEditing::FileSystemChanged);
}

TExternalEditing::~TExternalEditing() {
    StopAll();
}

QString TExternalEditing::PathOf(int texture) const {
    const auto found = sessions_.find(texture);
    return found != sessions_.end() ? found->second.Path : QString();
}

QString TExternalEditing::Begin(int texture, const QString& fileName, const QByteArray& content) {
    if (!folder_) {
        auto folder =
            std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/velvane-XXXXXX"));
        if (!folder->isValid()) {
            throw EFCreateError(folder->path().toStdString());
        }
        folder_ = std::move(folder);
        watcher_.addPath(folder_->path());
    }
    const auto found = sessions_.find(texture);
    if (found != sessions_.end()) {
        TSession& session = found->second;
        QFile file(session.Path);
        const bool holdsKnown = !file.exists() || (file.open(QIODevice::ReadOnly) &&
                                                   HashOf(file.readAll()) == session.KnownHash);
        if (holdsKnown) {
            WriteWhole(session.Path, content);
            session.KnownHash = HashOf(content);
            session.ReadStamp = TFileStamp::Of(session.Path);
            session.Changed = false;
        }
        if (!watcher_.files().contains(session.Path)) {
            watcher_.addPath(session.Path);
        }
        return session.Path;
    }
    QString path = folder_->filePath(fileName);
    WriteWhole(path, content);
    TSession session;
    session.Path = path;
    session.KnownHash = HashOf(content);
    session.ReadStamp = TFileStamp::Of(path);
    sessions_[texture] = std::move(session);
    watcher_.addPath(path);
    return path;
}

void TExternalEditing::End(int texture) {
    const auto found = sessions_.find(texture);
    if (found == sessions_.end()) {
        return;
    }
    watcher_.removePath(found->second.Path);
    QFile::remove(found->second.Path);
    sessions_.erase(found);
}

void TExternalEditing::StopAll() {
    settle_.stop();
    const QStringList watched = watcher_.files() + watcher_.directories();
    if (!watched.isEmpty()) {
        watcher_.removePaths(watched);
    }
    sessions_.clear();
    folder_.reset();
}

void TExternalEditing::FileSystemChanged() {
    // Any change in the folder may be a save (in place, or a new file renamed over ours): note
    // each file as it is now and wait until it stays so.
    bool waiting = false;
    for (auto& [texture, session] : sessions_) {
        const TFileStamp now = TFileStamp::Of(session.Path);
        if (now.Exists && !watcher_.files().contains(session.Path)) {
            watcher_.addPath(session.Path);
        }
        if (HasUnreadChange(session, now)) {
            session.Changed = true;
            session.Pending = now;
            waiting = true;
        }
    }
    if (waiting) {
        settle_.start();
    }
}

void TExternalEditing::Settle() {
    bool waiting = false;
    // A report may lead to End or StopAll (the window discarding the file); walk a copy of
    // the keys and look each session up again.
    std::vector<int> textures;
    for (const auto& entry : sessions_) {
        textures.push_back(entry.first);
    }
    for (int texture : textures) {
        const auto found = sessions_.find(texture);
        if (found == sessions_.end() || !found->second.Changed) {
            continue;
        }
        TSession& session = found->second;
        const TFileStamp now = TFileStamp::Of(session.Path);
        if (!now.Exists) {
            // Between an editor's removal and its rename: the folder's next change resumes.
            session.Changed = false;
        } else if (now != session.Pending) {
            session.Pending = now;
            waiting = true;
        } else {
            ReadAndReport(texture, session);
        }
    }
    if (waiting) {
        settle_.start();
    }
}

void TExternalEditing::CheckNow() {
    std::vector<int> textures;
    for (const auto& [texture, session] : sessions_) {
        if (HasUnreadChange(session, TFileStamp::Of(session.Path))) {
            textures.push_back(texture);
        }
    }
    for (int texture : textures) {
        if (const auto found = sessions_.find(texture); found != sessions_.end()) {
            ReadAndReport(texture, found->second);
        }
    }
}

bool TExternalEditing::HasUnreadChange(const TSession& session, const TFileStamp& now) {
    return now.Exists && (session.Changed || now != session.ReadStamp);
}

void TExternalEditing::ReadAndReport(int texture, TSession& session) {
    session.Changed = false;
    session.ReadStamp = TFileStamp::Of(session.Path);
    QFile file(session.Path);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QByteArray content = file.readAll();
    const QByteArray hash = HashOf(content);
    if (hash == session.KnownHash) {
        return;
    }
    session.KnownHash = hash;
    emit Saved(texture, content);
}

#include "ui/ExternalEditing.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include "imaging/ImageFileReading.h"
#include "platform/MemoryStream.h"
#include "platform/StreamErrors.h"

namespace {

// Editors are handed textures as PNG, which every image editor reads and writes.
constexpr TImageFormat EditFormat = TImageFormat::Png;
const QString EditExtension = QStringLiteral(".png");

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

QString TExternalEditing::BeginTexture(TPodDocument& document, int index) {
    TMemoryStream image;
    document.Export(index, EditFormat, image);
    return Begin(index, document.TextureName(index) + EditExtension,
                 QByteArray(reinterpret_cast<const char*>(image.Memory()), image.Size()));
}

TPodDocument::TImportResult TExternalEditing::ImportSave(TPodDocument& document, int index,
                                                         const QByteArray& content,
                                                         const TRemapChoice::TAsk& ask) {
    TMemoryStream image;
    image.WriteBuffer(content.constData(), static_cast<int32_t>(content.size()));
    image.SetPosition(0);
    const auto remap = [this, index, &ask](const std::string& refusal) {
        if (const auto found = sessions_.find(index);
            found != sessions_.end() && found->second.Remap) {
            return found->second.Remap;
        }
        const std::optional<TRemapMethod> chosen = ask(refusal);
        // Looked up again: the question runs the event loop, which may end the session.
        if (const auto found = sessions_.find(index); chosen && found != sessions_.end()) {
            found->second.Remap = chosen;
        }
        return chosen;
    };
    return document.Import(index, EditFormat, image, TRemapChoice::Asking(remap));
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
    // Read as any image file of an import is: a regular file, no larger than an image of a
    // texture can be, its size checked before a byte is read.
    TMemoryStream image;
    try {
        imaging::LoadImageFile(QFile::encodeName(session.Path).toStdString(), image);
    } catch (const EFOpenError& e) {
        if (e.SystemError() != FileRefusalCode(EFileRefusal::NotRegularFile)) {
            return; // gone or locked meanwhile: the next change is read
        }
        emit Refused(texture, QString::fromUtf8(e.what()) + QStringLiteral(" (") +
                                  QString::fromStdString(e.SystemError().message()) +
                                  QLatin1Char(')'));
        return;
    } catch (const EStreamError& e) {
        emit Refused(texture, QString::fromUtf8(e.what()));
        return;
    }
    const QByteArray content(reinterpret_cast<const char*>(image.Memory()), image.Size());
    const QByteArray hash = HashOf(content);
    if (hash == session.KnownHash) {
        return;
    }
    session.KnownHash = hash;
    emit Saved(texture, content);
}

#include "ui/ExternalEditing.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <optional>

#include "imaging/ImageFileReading.h"
#include "platform/MemoryStream.h"
#include "platform/SafeFileNames.h"
#include "platform/StreamErrors.h"
#include "textures/RegionManifest.h"
#include "ui/LocalPath.h"

namespace {

// Editors are handed textures as PNG, which every image editor reads and writes.
constexpr TImageFormat EditFormat = TImageFormat::Png;
const QString EditExtension = QStringLiteral(".png");

QByteArray HashOf(const QByteArray& content) {
    return QCryptographicHash::hash(content, QCryptographicHash::Sha256);
}

// The hash of the file at path, or none: gone, not a regular file (a FIFO would block the
// read), unreadable, or larger than any image of a texture (never read whole). The file is
// closed again on return: Windows does not replace an open file.
std::optional<QByteArray> HashOfFile(const QString& path) {
    const QFileInfo info(path);
    QFile file(path);
    if (!info.isFile() || info.size() > imaging::MaxImageFileBytes ||
        !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return HashOf(file.readAll());
}

void WriteWhole(const QString& path, const QByteArray& content) {
    // Written beside and renamed over, so an editor that has the file open never sees half
    // of it.
    QSaveFile file(path);
    // A failure at any of the three steps raises and leaves the earlier file as it was, since
    // QSaveFile drops its temporary file when destroyed without a commit.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
        !file.commit()) {
        throw EFCreateError(path.toStdString());
    }
}

QByteArray BytesOf(const TMemoryStream& stream) {
    return QByteArray(reinterpret_cast<const char*>(stream.Memory()), stream.Size());
}

TMemoryStream StreamOf(const QByteArray& content) {
    TMemoryStream image;
    image.WriteBuffer(content.constData(), static_cast<int32_t>(content.size()));
    // Back to the start, so that the import reads from the first byte.
    image.SetPosition(0);
    return image;
}

// The name of the file of rectangle rect of texture: the rectangle's name made safe, unlike
// those of the rectangles before it in any case (two rectangles may share a name).
QString RegionFileName(const TPodTexture& texture, int rect) {
    TSafeFileNames names;
    std::string name;
    // The suffix given to a name depends on the names added before it, so they all go in again
    // from rectangle 0. With rectangles 0 and 1 both named hub, asking for 1 adds hub twice and
    // takes the second answer. An index past the list makes at() throw.
    for (int r = 0; r <= rect; ++r) {
        name =
            names.Add(RegionNameStem(texture.Rects.at(static_cast<size_t>(r)).NameText()), "png");
    }
    return QString::fromStdString(name);
}

} // namespace

TExternalEditing::TExternalEditing(QObject* parent) : QObject(parent) {
    // Each start() of a running timer begins the interval anew, so a burst of changes puts the
    // reading off until the burst is over.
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
    return PathOfSession(PageKey(texture));
}

QString TExternalEditing::PathOfRegion(int texture, int rect) const {
    return PathOfSession({texture, rect});
}

QString TExternalEditing::PathOfSession(const TKey& key) const {
    const auto found = sessions_.find(key);
    return found != sessions_.end() ? found->second.Path : QString();
}

bool TExternalEditing::HoldsKnown(const TSession& session) {
    return !QFile::exists(session.Path) || HashOfFile(session.Path) == session.KnownHash;
}

QString TExternalEditing::Begin(int texture, const QString& fileName, const QByteArray& content) {
    return BeginSession(PageKey(texture), fileName, content);
}

QString TExternalEditing::BeginSession(const TKey& key, const QString& fileName,
                                       const QByteArray& content) {
    if (!folder_) {
        auto folder =
            std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/velvane-XXXXXX"));
        if (!folder->isValid()) {
            throw EFCreateError(folder->path().toStdString());
        }
        folder_ = std::move(folder);
        watcher_.addPath(folder_->path());
    }
    const auto found = sessions_.find(key);
    if (found != sessions_.end()) {
        TSession& session = found->second;
        if (HoldsKnown(session)) {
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
    sessions_[key] = std::move(session);
    watcher_.addPath(path);
    return path;
}

QString TExternalEditing::BeginTexture(TPodDocument& document, int index) {
    TMemoryStream image;
    document.Export(index, EditFormat, image);
    return Begin(index, document.TextureName(index) + EditExtension, BytesOf(image));
}

QString TExternalEditing::BeginRegion(TPodDocument& document, int index, int rect) {
    TMemoryStream image;
    document.ExportRegion(index, rect, EditFormat, image);
    // RegionFileName's result already ends in .png, so no extension is added here as it is for a
    // page.
    return BeginSession({index, rect},
                        document.TextureName(index) + QLatin1Char('.') +
                            RegionFileName(document.Texture(index), rect),
                        BytesOf(image));
}

TRemapChoice TExternalEditing::SessionRemap(const TKey& key, const TRemapChoice::TAsk& ask) {
    // The session is looked up inside the callback, so a choice made after this object was built
    // still counts. A cancel comes back as an empty optional and is not stored. If the session
    // ended during the question, the answer serves this import but is kept nowhere. The callback
    // holds this, so it must not be called after the object is gone.
    return TRemapChoice::Asking([this, key, ask](const std::string& refusal) {
        if (const auto found = sessions_.find(key);
            found != sessions_.end() && found->second.Remap) {
            return found->second.Remap;
        }
        const std::optional<TRemapMethod> chosen = ask(refusal);
        // Looked up again: the question runs the event loop, which may end the session.
        if (const auto found = sessions_.find(key); chosen && found != sessions_.end()) {
            found->second.Remap = chosen;
        }
        return chosen;
    });
}

TPodDocument::TImportResult TExternalEditing::ImportSave(TPodDocument& document, int index,
                                                         const QByteArray& content,
                                                         const TRemapChoice::TAsk& ask) {
    TMemoryStream image = StreamOf(content);
    // Works without a running session too: the callback then finds nothing kept and asks.
    return document.Import(index, EditFormat, image, SessionRemap(PageKey(index), ask));
}

TPodDocument::TImportResult TExternalEditing::ImportRegionSave(TPodDocument& document, int index,
                                                               int rect, const QByteArray& content,
                                                               const TRemapChoice::TAsk& ask) {
    TMemoryStream image = StreamOf(content);
    return document.ImportRegion(index, rect, EditFormat, image, SessionRemap({index, rect}, ask));
}

void TExternalEditing::End(int texture) {
    EndSession(PageKey(texture));
}

void TExternalEditing::EndRegion(int texture, int rect) {
    EndSession({texture, rect});
}

void TExternalEditing::EndSession(const TKey& key) {
    const auto found = sessions_.find(key);
    if (found == sessions_.end()) {
        return;
    }
    // Unwatched before the removal, so that our own deletion does not come back as a change of the
    // file. The erase is last because the path is read from the session. A key without a session
    // has already returned.
    watcher_.removePath(found->second.Path);
    QFile::remove(found->second.Path);
    sessions_.erase(found);
}

void TExternalEditing::StopAll() {
    settle_.stop();
    const QStringList watched = watcher_.files() + watcher_.directories();
    // Qt prints a warning when removePaths gets an empty list, as it would if no session was ever
    // begun.
    if (!watched.isEmpty()) {
        watcher_.removePaths(watched);
    }
    sessions_.clear();
    // Deletes the folder with whatever is in it. The next Begin makes a new one.
    folder_.reset();
}

void TExternalEditing::FileSystemChanged() {
    // Any change in the folder may be a save (in place, or a new file renamed over ours): note
    // each file as it is now and wait until it stays so.
    bool waiting = false;
    for (auto& [key, session] : sessions_) {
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
        // One timer serves all sessions, so a change in one file also puts off the reading of the
        // others.
        settle_.start();
    }
}

void TExternalEditing::Settle() {
    bool waiting = false;
    // A report may lead to End or StopAll (the window discarding the file); walk a copy of
    // the keys and look each session up again.
    std::vector<TKey> keys;
    for (const auto& entry : sessions_) {
        keys.push_back(entry.first);
    }
    for (const TKey& key : keys) {
        const auto found = sessions_.find(key);
        if (found == sessions_.end() || !found->second.Changed) {
            continue;
        }
        TSession& session = found->second;
        const TFileStamp now = TFileStamp::Of(session.Path);
        if (!now.Exists) {
            // Between an editor's removal and its rename: the folder's next change resumes.
            session.Changed = false;
        } else if (now != session.Pending) {
            // Still being written: the new stamp becomes the one to hold. With an interval of 250
            // ms, a file noted at 0 and found different at 250 is read at about 500 if it stays
            // the same from then on.
            session.Pending = now;
            waiting = true;
        } else {
            ReadAndReport(key, session);
        }
    }
    if (waiting) {
        settle_.start();
    }
}

void TExternalEditing::CheckNow() {
    std::vector<TKey> keys;
    for (const auto& [key, session] : sessions_) {
        const TFileStamp now = TFileStamp::Of(session.Path);
        if (HasUnreadChange(session, now) || HoldsOtherBytes(session, now)) {
            keys.push_back(key);
        }
    }
    for (const TKey& key : keys) {
        if (const auto found = sessions_.find(key); found != sessions_.end()) {
            ReadAndReport(key, found->second);
        }
    }
}

bool TExternalEditing::HasUnreadChange(const TSession& session, const TFileStamp& now) {
    // Changed keeps a noted change unread even if the stamp goes back to the one last read. A
    // missing file is no change, as there is nothing to read.
    return now.Exists && (session.Changed || now != session.ReadStamp);
}

bool TExternalEditing::HoldsOtherBytes(const TSession& session, const TFileStamp& now) {
    // A save of the same size within the clock's tick (or on a file system that keeps coarse
    // times) leaves the stamp as it was: before the content is discarded, the bytes decide.
    if (!now.Exists) {
        return false;
    }
    const std::optional<QByteArray> hash = HashOfFile(session.Path);
    return hash && *hash != session.KnownHash;
}

void TExternalEditing::ReadAndReport(const TKey& key, TSession& session) {
    const int texture = key.first;
    session.Changed = false;
    session.ReadStamp = TFileStamp::Of(session.Path);
    // Read as any image file of an import is: a regular file, no larger than an image of a
    // texture can be, its size checked before a byte is read.
    TMemoryStream image;
    try {
        imaging::LoadImageFile(LocalPath(session.Path), image);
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
    if (key.second == NoRect) {
        emit Saved(texture, content);
    } else {
        emit RegionSaved(texture, key.second, content);
    }
}

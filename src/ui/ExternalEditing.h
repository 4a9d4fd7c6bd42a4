#pragma once
// TExternalEditing: the texture pages being edited in another program. Each texture being
// edited has one image file in a private temporary folder (mode 0700, made at the first Begin,
// removed with its files by StopAll or with the object). The files and their folder are
// watched; when a file has changed and then stayed the same (size and modification time) for
// SettleInterval, its content is read, and Saved reports it unless it is a content already
// seen for that texture (written by Begin, or reported before). So an editor that writes in
// several steps is reported once, when it is done, and a save of the same pixels not at all.
// Watching the folder covers editors that save by writing another file and renaming it over
// the first: the file is watched again under its name each time it reappears.
//
// For a document's textures it hands the texture over as a PNG file (BeginTexture) and imports
// each save into the document (ImportSave), keeping for each session the way its true-colour
// saves come onto a paletted texture once the user chose it.
//
// A rectangle of a texture is edited in a session of its own, beside the page's (the key is the
// texture and the rectangle's index): its file holds the rectangle's region alone
// (BeginRegion), RegionSaved reports its saves, and ImportRegionSave brings each into the
// region only, the rest of the page as it is then.
//
//   editing.Begin(3, "city.bl4.3.png", pngBytes);   // the path to open in the editor
//   connect(&editing, &TExternalEditing::Saved, ...); // (3, the bytes the editor saved)
//   editing.ImportSave(document, 3, savedBytes, askRemap);
//   editing.BeginRegion(document, 3, 1);              // city.bl4.3.hub.png: rectangle 1

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "textures/TextureImages.h"
#include "ui/FileStamp.h"
#include "ui/PodDocument.h"

class QTemporaryDir;

class TExternalEditing : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultSettleInterval = 250; // milliseconds

    explicit TExternalEditing(QObject* parent = nullptr);
    ~TExternalEditing() override;

    // Starts editing texture in a file of the name (a plain file name) holding content, and
    // returns the file's path. For a texture already being edited the file is written again
    // only while it still holds what Velvane knows of it (so the editor's last save, also a
    // refused one, is never overwritten), and keeps its path. Raises EStreamError when the
    // folder or the file cannot be made.
    QString Begin(int texture, const QString& fileName, const QByteArray& content);
    // Begin for texture index of document: the whole page as a PNG file named after the
    // texture (city.bl4.3.png).
    QString BeginTexture(TPodDocument& document, int index);
    // Stops editing texture: no more watching, the file removed, the session's choices gone.
    void End(int texture);
    bool IsEditing(int texture) const { return sessions_.count(PageKey(texture)) != 0; }
    QString PathOf(int texture) const;

    // The same for rectangle rect (its index in the texture's list) of texture index: the
    // region as a PNG file named after the texture and the rectangle's name made safe
    // (city.bl4.3.hub.png; another rectangle's file of that name in any case gets -2, -3, ...).
    // Raises as CheckRegion does for a rectangle that covers no pixels.
    QString BeginRegion(TPodDocument& document, int index, int rect);
    void EndRegion(int texture, int rect);
    bool IsEditingRegion(int texture, int rect) const {
        return sessions_.count({texture, rect}) != 0;
    }
    QString PathOfRegion(int texture, int rect) const;

    // Reads every file that changed since it was last read, at once, without waiting for it to
    // settle; each new content is reported. The window calls it before it closes or discards
    // the content, so that a save just made in the editor is not lost: a file whose size and
    // time are as they were is compared by its bytes.
    void CheckNow();
    // Stops every watch and removes the files and their folder.
    void StopAll();

    void SetSettleInterval(int milliseconds) { settle_.setInterval(milliseconds); }

    // Imports content, a save of the file of texture index, into document as Import does with
    // a PNG file. A true-colour save for a paletted texture comes in as the session's first
    // such save was answered: ask (given the refusal) chooses then, and the choice is kept
    // until the session ends; a cancel is not kept, so the next such save asks again. Raises
    // the import's refusals.
    TPodDocument::TImportResult ImportSave(TPodDocument& document, int index,
                                           const QByteArray& content,
                                           const TRemapChoice::TAsk& ask);
    // Imports content, a save of the file of rectangle rect of texture index, into that
    // rectangle's region of document's texture as one undo step, as ImportSave does with the
    // page's: the remap choice kept in the same way, the palette of a paletted page unchanged.
    TPodDocument::TImportResult ImportRegionSave(TPodDocument& document, int index, int rect,
                                                 const QByteArray& content,
                                                 const TRemapChoice::TAsk& ask);

signals:
    // The editor saved content, new for texture, in its file.
    void Saved(int texture, const QByteArray& content);
    // The editor saved content, new for rectangle rect of texture, in the region's file.
    void RegionSaved(int texture, int rect, const QByteArray& content);
    // The editor left in texture's file something no image of a texture can be (far too large,
    // or not a regular file): not read, for the reason given.
    void Refused(int texture, const QString& reason);

private:
    // A session's key: the texture and the rectangle's index, or NoRect for the whole page.
    using TKey = std::pair<int, int>;
    static constexpr int NoRect = -1;
    static TKey PageKey(int texture) { return {texture, NoRect}; }

    struct TSession {
        QString Path;
        QByteArray KnownHash; // of the content last written or reported
        TFileStamp ReadStamp; // the file as it was when last written or read
        TFileStamp Pending;   // the file as it was at the last change not yet read
        bool Changed = false;
        std::optional<TRemapMethod> Remap; // how true-colour saves come in, once chosen
    };

    // Begin for the session of key.
    QString BeginSession(const TKey& key, const QString& fileName, const QByteArray& content);
    void EndSession(const TKey& key);
    QString PathOfSession(const TKey& key) const;
    // The remap for the true-colour saves of the session of key: its kept choice, else ask's,
    // which is kept when given.
    TRemapChoice SessionRemap(const TKey& key, const TRemapChoice::TAsk& ask);

    void FileSystemChanged();
    void Settle();
    // Whether the session's file holds what was last written or read there, or is gone.
    static bool HoldsKnown(const TSession& session);
    // Whether the session's file, as it is now, holds a change not yet read.
    static bool HasUnreadChange(const TSession& session, const TFileStamp& now);
    // Whether the file holds bytes other than those last written or reported, by its content.
    static bool HoldsOtherBytes(const TSession& session, const TFileStamp& now);
    // Reads the session's file; reports its content when new.
    void ReadAndReport(const TKey& key, TSession& session);

    std::unique_ptr<QTemporaryDir> folder_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    std::map<TKey, TSession> sessions_;
};

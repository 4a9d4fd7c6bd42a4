#pragma once
// TPodDocument: the PBDF file the window shows, and every change to it. It owns the file (the
// decoded content, the kind row of its name and the textures found in it), the file report,
// the file's path with what the file was like on disk when loaded or last saved, and the undo
// stack of the changes to the content, whose clean state is the saved state. It loads, saves
// (the first save over a file keeps a backup; a file changed on disk since is replaced only
// when the caller's question allows it), dumps and exports the content, and imports an image
// into a texture as one undo step: pushing the step runs its first redo, which is the import's
// one write. Each write of a texture's bytes (an import, its undo, its redo) is signalled once,
// so the views of that texture, and of every texture sharing its palette, show it again. It
// knows nothing of widgets.
//
//   TPodDocument document;
//   document.Load("/games/pod/city.bl4");            // Closed, then Opened
//   document.Import(3, TImageFormat::Png, image);     // TextureChanged(3, ...): one step
//   document.UndoStack()->undo();                     // TextureChanged(3, ...) again
//   document.Save("/games/pod/city.bl4", askReplace);

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

#include "imaging/ImageFormat.h"
#include "textures/PodFile.h"
#include "textures/TextureImages.h"
#include "textures/TextureRegion.h"
#include "ui/ChangedTextures.h"
#include "ui/FileStamp.h"

class QUndoStack;
class TStream;

class TPodDocument : public QObject {
    Q_OBJECT
public:
    // What an import did.
    enum class TImportResult {
        Declined,  // the user declined the remap of a true-colour image: nothing changed
        WrongSize, // the converted bytes are not the texture's size: nothing changed
        Unchanged, // the image holds the texture's own bytes: nothing changed, no step
        Changed,   // written, as one undo step
    };
    // Whether the file named name, changed on disk, may be replaced.
    using TAskReplace = std::function<bool(const QString& name)>;

    explicit TPodDocument(QObject* parent = nullptr);
    ~TPodDocument() override;

    // The decoded content, empty while nothing is loaded. Commands change it through the
    // document only, so that every change is a step and is signalled.
    TPodBdfStream& Content() { return file_.Stream; }
    const TPodBdfStream& Content() const { return file_.Stream; }
    // The textures found in it; a texture's index is its number in the tree.
    const TPodTextures& Textures() const { return file_.Textures; }
    bool HasTexture(int index) const;
    // Texture index, which HasTexture.
    const TPodTexture& Texture(int index) const;
    // Whether textures a and b are paletted textures of one directory, sharing its palette.
    bool SharePalette(int a, int b) const;

    // The file loaded (an absolute path) and its name without the folder; empty while nothing
    // is loaded.
    const QString& Path() const { return path_; }
    const QString& FileName() const { return fileName_; }
    // A texture's name: the file's name, a dot and the texture's index (city.bl4.12).
    QString TextureName(int index) const;
    // The file report, line by line; empty while nothing is loaded.
    const QStringList& ReportLines() const { return report_; }

    // Whether content is loaded (it can be dumped), also when the scan then failed.
    bool IsLoaded() const { return loaded_; }
    // Whether the scan ran to its end, so that Textures lists every texture page it found.
    bool IsScanned() const { return scanned_; }
    // Whether the loaded content can be saved as PBDF (its block length and key allow it).
    bool CanSave() const;
    // Whether the content changed since it was loaded or last saved.
    bool IsModified() const;
    // The changes to the content since it was loaded, each a step that undo and redo put
    // back; Save sets its clean state.
    QUndoStack* UndoStack() const { return undoStack_; }

    // Lets go of the file: content, textures, report, path and steps. Emits Closed.
    void Close();
    // Close, then loads the file at path (absolute): the content (every block's checksum
    // checked), the report, and the textures the scan finds. Raises the loader's error, the
    // document then staying closed; or, once the content is loaded, the scan's error, after
    // Opened with the report and the textures found before the error.
    void Load(const QString& path);
    // Saves the content, encoded, to target, keeping the old file as its backup at the first
    // save over it. When target is the file loaded and it changed on disk since it was loaded
    // or last saved here, it is replaced only when askReplace allows it. Whether it was saved;
    // a save sets the clean state. Raises the writer's errors, target then as it was.
    bool Save(const QString& target, const TAskReplace& askReplace);
    // Refuses, naming both, a target that is the file loaded: only Save writes over it.
    void RefuseWritingOverLoaded(const QString& target) const;
    // Writes the decoded content, raw, to target (never the file loaded).
    void Dump(const QString& target) const;
    // Writes texture index, a whole image file of the format, into dest.
    void Export(int index, TImageFormat format, TStream& dest);
    // Reads the image file for texture index as the importers and remap say
    // (ReadTextureImport), and writes it as one undo step named "Import " and the texture's
    // name. Raises the importers' refusals, and refuses a texture whose bytes lie over
    // another's; the content then unchanged.
    TImportResult Import(int index, TImageFormat format, TStream& image,
                         const TRemapChoice& remap = {});
    // Writes after, the whole of texture index's new bytes (read from an image), as one undo
    // step named stepName ("Import " and the texture's name when empty). Refuses as Import
    // does; WrongSize when after does not fit the texture, Unchanged when it holds the
    // texture's own bytes (no step).
    TImportResult ImportBytes(int index, TTextureBytes after, const QString& stepName = {});

    // The region of rectangle rect (its index in the texture's list) of texture index, which
    // must cover pixels: the rule the outline and the region commands share.
    TTextureRegion Region(int index, int rect) const;
    // Writes that region of texture index, an image file of the region's size, into dest.
    void ExportRegion(int index, int rect, TImageFormat format, TStream& dest);
    // Reads an image file of the region's size for that region (ReadRegionImport: the palette
    // of a paletted page never changes) and writes the page with it as one undo step named
    // "Import ", the rectangle's name, " into " and the texture's name. Pixels outside the
    // region stay as they are. Results and refusals as Import's.
    TImportResult ImportRegion(int index, int rect, TImageFormat format, TStream& image,
                               const TRemapChoice& remap = {});
    // Whether the bytes of texture index differ from the file as last saved or loaded.
    bool IsTextureChanged(int index) const { return changed_.IsChanged(index); }

signals:
    // The document let go of its file (Close, and Load before it loads).
    void Closed();
    // A file is loaded: its content, report and the textures found (also when the scan then
    // fails: IsScanned tells).
    void Opened();
    // The bytes of texture index were written: an import, its undo or its redo; once a write.
    // paletteChanged: its palette's bytes changed, and with them every texture that shares it.
    void TextureChanged(int index, bool paletteChanged);
    // The content is now changed since it was loaded or saved, or no longer.
    void ModifiedChanged(bool modified);
    // Texture index now differs from the file as last saved or loaded (changed), or no longer.
    void TextureMarkChanged(int index, bool changed);

private:
    // The one write of texture bytes into the content: an import step's redo and undo.
    void WriteTexture(int index, const TTextureBytes& bytes);
    // After the report: the textures whose bytes lie over another's, when there are any.
    void AddOverlapLine();
    // Whether target names the file loaded.
    bool IsLoadedFile(const QString& target) const;

    TPodFile file_;
    QStringList report_;
    QString path_;
    QString fileName_;
    TFileStamp stamp_;
    bool loaded_ = false;
    bool scanned_ = false;
    QUndoStack* undoStack_;
    TChangedTextures changed_;
};

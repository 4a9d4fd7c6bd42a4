#pragma once
// TMainForm: Velvane's one window. It owns PodStream, the decoded content of the open file,
// and Textures, the texture pages found in it, and runs every command of the program as the
// handler of one event: Open, the tree's selection (details and preview), Import, Export,
// Dump, Save and Exit. Its controls are public, under their design names, so tests can drive
// the window as a user would.
//
// Beyond the design, for the modder's round trip: a file named on the command line or dropped
// on the window opens as with Open; a texture's menu (Export, Import, Edit Externally, the
// editor setting) and Ctrl+E; Edit Externally hands the texture to an image editor as a PNG
// file and imports each save of it (TExternalEditing); the caption's modified mark while
// imports are unsaved, and a question before they would be lost (closing, opening another
// file) or before Save replaces a file changed on disk; Ctrl+O and Ctrl+S; the preview's
// zoom (TPreviewZoom). Settings (the Open dialog's last folder, the editor) are kept with
// QSettings. These commands are in MainFormRoundTrip.cpp.
//
// Every change to the content (an Import, each import of an editor's save) is one step of
// UndoStack (TTextureChange), undone by Ctrl+Z and the texture's menu and redone by
// Ctrl+Shift+Z or Ctrl+Y; the modified mark is shown while the stack is not at its clean
// state, which Save sets and opening a file starts from. A true-colour image for a paletted
// texture is not refused at once: the user may map it onto the texture's palette instead
// (OnAskRemap); in an editor's session the choice is asked once and kept for its later saves.
// These commands are in MainFormUndo.cpp.
//
// Every handler runs inside one guard: an exception ends the command where it is, the
// command's closing steps run, and the message is shown in the error box (a critical message
// box titled "Velvane"); nothing escapes into Qt's event loop. Every modal box can be answered
// by tests instead (OnErrorBox, OnShowMessage, each dialog's Executor, OnAskSaveChanges,
// OnAskReplaceChangedFile, OnAskEditorCommand, OnAskRemap) and the editor's start replaced
// (OnLaunchEditor), so no test ever waits on a modal window.

#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "pbdf/PodFiles.h"
#include "textures/PodTextures.h"
#include "textures/TextureImages.h"
#include "ui/FileDialogs.h"
#include "ui/FileStamp.h"
#include "ui/WindowQuestions.h"

class QAction;
class QLabel;
class QMenu;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTreeWidgetItem;
class QUndoStack;
class TImage;
class TExternalEditing;
class TMemo;
class TPanel;
class TPreviewZoom;
class TTreeView;

class TMainForm : public QWidget {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // The window's controls and dialogs, in design order.
    TPanel* MainPanel;
    TPanel* FilePanel;
    QLineEdit* OpenEdit;
    QPushButton* OpenButton;
    std::unique_ptr<TOpenDialog> OpenDialog;
    QPushButton* DumpButton;
    std::unique_ptr<TSaveDialog> DumpDialog;
    QPushButton* SaveButton;
    std::unique_ptr<TSaveDialog> SaveDialog;
    QLabel* TexsLabel;
    TTreeView* TexsTreeView;
    QPushButton* ExitButton;
    QSplitter* FileSplitter;
    TPanel* ViewPanel;
    TImage* ViewImage;
    TImage* RectImage;
    QPushButton* ImpoButton;
    std::unique_ptr<TOpenPictureDialog> ImpoDialog;
    QPushButton* ExpoButton;
    std::unique_ptr<TSavePictureDialog> ExpoDialog;
    QSplitter* MainSplitter;
    TMemo* InfoMemo;

    // The decoded content of the open file, for the whole run.
    std::unique_ptr<TPodBdfStream> PodStream;
    // The textures found in it; a texture's index is its number in the tree.
    TPodTextures Textures;

    // The window's own handlers: creation (initial state) and destruction (frees PodStream).
    void FormCreate();
    void FormDestroy();

    // The plain message box with an OK button, and the error box. Set the hooks to answer them
    // without a window.
    void ShowMessage(const QString& text);
    void ShowErrorBox(const QString& text);
    std::function<void(const QString&)> OnShowMessage;
    std::function<void(const QString&)> OnErrorBox;

    // The texture's menu, and the zoom of the preview.
    QMenu* TextureMenu;
    QAction* ExportAction;
    QAction* ImportAction;
    QAction* EditExternallyAction;
    QAction* EditorSettingAction;
    TPreviewZoom* PreviewZoom;
    // The textures being edited in an external editor.
    TExternalEditing* ExternalEditing;
    // The changes to the content since it was loaded, and their commands in the texture's menu.
    QUndoStack* UndoStack;
    QAction* UndoAction;
    QAction* RedoAction;

    // The window's questions and the editor's start; null shows the box or starts the editor
    // chosen in the settings (LaunchEditor), which returns why it could not, or empty.
    std::function<TSaveChangesAnswer(const QString& name, bool canSave)> OnAskSaveChanges;
    std::function<bool(const QString& name)> OnAskReplaceChangedFile;
    std::function<std::optional<QString>(const QString& current)> OnAskEditorCommand;
    std::function<QString(const QString& file)> OnLaunchEditor;
    // name: the texture's node; refusal: why the image cannot come in as it is.
    std::function<TRemapAnswer(const QString& name, const QString& refusal)> OnAskRemap;

    static constexpr const char* ApplicationTitle = "Velvane";

public slots:
    // The commands' handlers, connected to the controls' and dialogs' signals. None lets an
    // exception out.
    void ExitButtonClick();
    void OpenButtonClick();
    // node: the newly selected node, or none.
    void TexsTreeViewChange(QTreeWidgetItem* node);
    void ImpoButtonClick();
    void ImpoDialogTypeChange();
    void ExpoButtonClick();
    void ExpoDialogTypeChange();
    void DumpButtonClick();
    void SaveButtonClick();

    // Opens the file at path as Open does with a file chosen in its dialog (a relative path
    // is taken from the current folder): the file named on the command line, a dropped file.
    void OpenFile(const QString& path);
    // The menu of a tree node: selects it and offers the commands on its texture.
    void TexsTreeViewMenu(QTreeWidgetItem* node, const QPoint& globalPos);
    void EditExternallyClick();
    void EditorSettingClick();
    // The editor saved content in the file of texture: imported as Import does.
    void ExternalFileSaved(int texture, const QByteArray& content);
    void UndoClick();
    void RedoClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateControls();
    // Runs command; an exception's message goes to the error box.
    void Guarded(const std::function<void()>& command);

    void CreateRoundTripCommands();
    void CreateUndoCommands();

    void OpenCommand();
    // Open's steps once the file is chosen; fullName is an absolute path.
    void LoadFile(const QString& fullName);
    // After the report: the textures whose bytes lie over another's, when there are any.
    void AddOverlapLine(const QString& name);
    void SelectCommand(QTreeWidgetItem* node);
    void ImportCommand();
    void ExportCommand();
    void DumpCommand();
    // Whether the content was saved.
    bool SaveCommand();
    void EditExternallyCommand();

    // The selected node's texture node and index, or null.
    QTreeWidgetItem* SelectedTexture(int& textureIndex) const;
    // The start Import and Export share: prepares dialog for the selected texture and shows
    // it; the texture's node and index once the user confirmed a file, else null.
    QTreeWidgetItem* ChooseFileForSelectedTexture(TFileDialog& dialog, int& textureIndex);
    void ShowOutline(const TPodTexture& texture, const TPodTextureRect& rect);
    // Imports image (read from its position) into texture index as Import does: a refusal
    // raises (a true-colour image for a paletted texture only when it cannot be remapped),
    // converted bytes of the wrong size show "Internal error"; a change of the content is one
    // step on UndoStack, which writes them once and, when showChange, shows the change. False
    // when the user declined the remap.
    bool ImportIntoTexture(int index, TImageFormat format, TStream& image,
                           const TRemapChoice::TAsk& chooseRemap, bool showChange);
    // Asks how the image comes onto texture index (OnAskRemap).
    std::optional<TRemapMethod> AskRemapMethod(int index, const QString& refusal);
    // The choice for saves in the editor's session of texture index: asked at the first
    // true-colour save, then kept until the session ends.
    std::optional<TRemapMethod> EditorRemapMethod(int index, const QString& refusal);
    // Writes a step's bytes into texture index and shows the change.
    void WriteTextureChange(int index, const TTextureBytes& bytes);
    // The text of texture index's node in the tree.
    QString TextureName(int index) const;
    // Shows the selected node again when its texture is index's or shares its palette.
    void RefreshShownTexture(int index);

    // Whether the content may be discarded: nothing unsaved, or the user saved or discarded it.
    bool MayDiscardContent();
    // Whether target names the file that was opened.
    bool IsOpenedFile(const QString& target) const;

    bool centred_ = false;
    // Whether a step's write shows the change (RefreshShownTexture); off while a command that
    // shows the texture itself pushes its step.
    bool showChanges_ = true;
    // The remap chosen in each texture's editor session.
    std::map<int, TRemapMethod> editorRemaps_;
    // The file loaded, as it was on disk when loaded or last saved over.
    QString openedPath_;
    TFileStamp openedStamp_;
};

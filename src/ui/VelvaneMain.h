#pragma once
// TMainForm: Velvane's one window. It shows one document (TPodDocument, the PBDF file open and
// its changes) and runs the program's commands on it. Its controls (TMainFormControls) and
// commands (TMainFormActions) are public under the names the window has always given them
// (OpenButton, TexsTreeView, ViewImage, UndoAction...), so tests can drive the window as a
// user would.
//
// Each command is one QAction: Open, Dump, Save, Exit, Import, Export, Edit Externally, the
// editor setting, Undo, Redo and the preview's zoom. Buttons, the texture's menu and the keys
// trigger the actions, and one function works out which are enabled, from the document and
// from whether the selected node's texture is shown. An action's handler keeps the name of
// the control that first ran it (OpenButtonClick, ImpoButtonClick, ...); the tree's
// selection runs TexsTreeViewChange, the picture dialogs' type lists ImpoDialogTypeChange and
// ExpoDialogTypeChange. The window opens a file also when it is named on the command line or
// dropped on the window, marks its caption ("[*]") while the document is modified, and asks
// before unsaved changes would be lost (closing, opening another file).
//
// A rectangle's node has its own menu (RegionMenu): Export Region, Import Region and Edit
// Region Externally act on the rectangle's region alone (TPodDocument::Region, the rule the
// outline uses too). A click on the picture selects the smallest rectangle under the mouse, or
// the texture's node where there is none, keeping the zoom, and the status bar names it.
//
// Every handler the window's controls, actions and watches run goes through one guard: an
// exception ends the command where it is, the command's closing steps run, and the message is
// shown in the error box (a critical message box titled "Velvane"); nothing escapes into Qt's
// event loop. A handler called directly lets its errors pass to the caller. Every modal box can
// be answered by tests instead (OnErrorBox, OnShowMessage, each dialog's Executor,
// OnAskSaveChanges, OnAskReplaceChangedFile, OnAskEditorCommand, OnAskRemap) and the editor's
// start replaced (OnLaunchEditor), so no test ever waits on a modal window.

#include <QModelIndex>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "textures/TextureImages.h"
#include "ui/MainFormActions.h"
#include "ui/MainFormControls.h"
#include "ui/MainFormMenus.h"
#include "ui/WindowQuestions.h"

class TExternalEditing;
class TModPackCommands;
class TFolderCommands;
class TPodDocument;
class TWorkspace;

class TMainForm : public QWidget,
                  public TMainFormControls,
                  public TMainFormActions,
                  public TMainFormMenus {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // The file shown, and its changes.
    TPodDocument* const Document;
    // The textures being edited in an external editor.
    TExternalEditing* const ExternalEditing;
    // The mod pack commands (Apply Mod Pack, Mod Packs, Create Mod Pack).
    TModPackCommands* ModPacks = nullptr;
    // Export All and Import All.
    TFolderCommands* const FolderCommands;
    // The folder commands and the gallery.
    TWorkspace* Workspace = nullptr;

    // The window's own handlers: creation (the initial state) and destruction (the document
    // lets go of its file).
    void FormCreate();
    void FormDestroy();

    // The plain message box with an OK button, and the error box. Set the hooks to answer them
    // without a window.
    void ShowMessage(const QString& text);
    void ShowErrorBox(const QString& text);
    // A short confirmation in the status bar ("Saved city.bl4"), shown for some seconds.
    void ShowStatusMessage(const QString& text);
    std::function<void(const QString&)> OnShowMessage;
    std::function<void(const QString&)> OnErrorBox;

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
    // The commands' handlers.
    void ExitButtonClick();
    void OpenButtonClick();
    // node: the newly selected node, or none.
    void TexsTreeViewChange(const QModelIndex& node);
    void ImpoButtonClick();
    void ImpoDialogTypeChange();
    void ExpoButtonClick();
    void ExpoDialogTypeChange();
    void DumpButtonClick();
    // Save As: asks for the file to save to (the Save button). Whether the content was saved.
    bool SaveButtonClick();
    // Save: saves over the file loaded, without a dialog. Whether the content was saved.
    bool SaveInPlaceClick();
    // Close: lets go of the file once unsaved changes are saved or discarded.
    void CloseFileClick();
    // Quit: closes every window of the program, each asking about its unsaved changes.
    void QuitClick();
    // Open Recent's entry of path: opens it as Open does; a file no longer there leaves the
    // list. Runs in the guard.
    void OpenRecentFile(const QString& path);
    // Makes Open Recent's entries from the recent files (each time the menu opens).
    void FillRecentFilesMenu();
    void EditExternallyClick();
    void EditorSettingClick();
    void UndoClick();
    void RedoClick();
    // A rectangle's commands, on the selected rectangle's node.
    void ExportRegionClick();
    void ImportRegionClick();
    void EditRegionExternallyClick();
    // The user clicked page pixel (x, y) of the texture shown.
    void PreviewClick(int x, int y);

    // Opens the file at path as Open does with a file chosen in its dialog (a relative path
    // is taken from the current folder): the file named on the command line, a dropped file.
    // Runs in the guard.
    void OpenFile(const QString& path);
    // The menu of a tree node: selects it and offers the commands on its texture.
    void TexsTreeViewMenu(const QModelIndex& node, const QPoint& globalPos);
    // The editor saved content in the file of texture: imported as Import does.
    void ExternalFileSaved(int texture, const QByteArray& content);
    // The editor saved content in the file of rectangle rect of texture: imported into its
    // region as Import Region does.
    void ExternalRegionSaved(int texture, int rect, const QByteArray& content);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Runs each command's handler, in the guard, when its action is triggered.
    void ConnectActions();
    // Shows the document and follows its changes.
    void ConnectDocument();
    // Runs command; an exception's message goes to the error box.
    void Guarded(const std::function<void()>& command);
    // Runs command in the guard each time action is triggered.
    void OnTriggered(QAction* action, const std::function<void()>& command);
    // Enables each action as the document and the window's state allow (EnableActions).
    void UpdateActions();

    // Open's steps once the file is chosen; fullName is an absolute path.
    void LoadFile(const QString& fullName);
    // The document's file was let go of (the window shows nothing), or a file was loaded (its
    // report, and its tree when the scan found every texture).
    void ShowClosedFile();
    void ShowOpenedFile();
    // The bytes of texture changed: the selected node is shown again when its texture is that
    // one or, when paletteChanged, shares its palette.
    void ShowTextureChange(int texture, bool paletteChanged);
    // Whether the selected node's texture is shown (Import and Export may run).
    void SetTextureShown(bool shown);
    // Marks texture's node as changed since the last save, or clears the mark.
    void MarkTexture(int texture, bool changed);
    // Runs step (an undo or a redo) and then selects the texture it wrote, unless the
    // selection already shows that texture.
    void StepAndShow(const std::function<void()>& step);
    // The file in the caption, the recent files and the status bar (why Save is not offered).
    void ShowFileInBars();

    // The selected node's texture node and index, or an invalid index.
    QModelIndex SelectedTexture(int& textureIndex) const;
    // Whether the selected node is a rectangle's whose texture is shown; then its texture's
    // index and its own index in the texture's list.
    bool SelectedRectangle(int& textureIndex, int& rectIndex) const;
    // Prepares dialog for the selected rectangle (its name made safe, with the extension of
    // the dialog's type) and shows it; whether the user confirmed a file.
    bool ChooseFileForSelectedRectangle(TFileDialog& dialog, int& textureIndex, int& rectIndex);
    // A dialog's initial folder that no longer exists is dropped: the dialog then opens on the
    // default folder.
    static void DropMissingInitialDir(TFileDialog& dialog);
    // The Open dialog starts in the folder of the file opened last in any run, as the settings
    // keep it, or where the dialog starts by itself when that folder is gone.
    void OfferStoredOpenFolder();

    // The start Import and Export share: prepares dialog for the selected texture, proposing
    // the texture's picture (PictureDialogs), and shows it; the texture's node and index once
    // the user confirmed a file, else an invalid index.
    QModelIndex ChooseFileForSelectedTexture(TFileDialog& dialog, int& textureIndex);
    // Asks how a true-colour image comes onto texture index (OnAskRemap).
    std::optional<TRemapMethod> AskRemapMethod(int index, const QString& refusal);
    // Whether the content may be discarded: nothing unsaved, or the user saved or discarded it.
    bool MayDiscardContent();

    bool centred_ = false;
    // Open is running: every command but Exit waits.
    bool opening_ = false;
    // The selected node's texture was shown without error.
    bool textureShown_ = false;
    // Import is running: it shows the texture itself once the import is done, so a change's
    // repaint waits for it (changeWaiting_).
    bool importing_ = false;
    bool changeWaiting_ = false;
    // A click on the picture is selecting a node: the preview keeps its zoom.
    bool keepZoom_ = false;
    // An undo or a redo is running: the texture it wrote, once written (else -1).
    bool stepping_ = false;
    int steppedTexture_ = -1;
    bool steppedPalette_ = false;
};

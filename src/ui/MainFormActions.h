#pragma once
// TMainFormActions: the main window's commands, one QAction each, with their captions and keys
// (which work anywhere in the window), the menu of a tree node, and the one rule that enables
// them. A button shows its command's action (RunsAction): clicking it triggers the action, and
// it is enabled while the action is. Menus and toolbars take the same actions.
//
//   Open (Ctrl+O), Dump, Save (Ctrl+S, in place), Save As (Ctrl+Shift+S, the Save button),
//   Export All, Import All, Close (Ctrl+W), Exit (Escape, Alt+X), Quit (Ctrl+Q): the file's;
//   Import, Export, Edit Externally (Ctrl+E), External Editor: a texture's, in TextureMenu;
//   Undo (Ctrl+Z), Redo (Ctrl+Shift+Z, Ctrl+Y): the document's steps, first in TextureMenu;
//   Zoom In (Ctrl++, Ctrl+=), Zoom Out (Ctrl+-), Actual Size (Ctrl+0), Fit: the preview's;
//   Keyboard Shortcuts (F1), About: the help.

class QAction;
class QMenu;
class QPushButton;
class QString;
class QUndoStack;
class QWidget;
class TPodDocument;

class TMainFormActions {
public:
    QAction* OpenAction = nullptr;
    QAction* DumpAction = nullptr;
    QAction* SaveAction = nullptr;
    QAction* SaveAsAction = nullptr;
    QAction* ExportAllAction = nullptr;
    QAction* ImportAllAction = nullptr;
    QAction* CloseAction = nullptr;
    QAction* ExitAction = nullptr;
    QAction* QuitAction = nullptr;
    QAction* ImportAction = nullptr;
    QAction* ExportAction = nullptr;
    QAction* EditExternallyAction = nullptr;
    QAction* EditorSettingAction = nullptr;
    QAction* UndoAction = nullptr;
    QAction* RedoAction = nullptr;
    QAction* ZoomInAction = nullptr;
    QAction* ZoomOutAction = nullptr;
    QAction* ActualSizeAction = nullptr;
    QAction* FitAction = nullptr;
    QAction* ShortcutsAction = nullptr;
    QAction* AboutAction = nullptr;
    // The menu of a tree node: Undo, Redo, Export, Import, Edit Externally, External Editor.
    QMenu* TextureMenu = nullptr;

protected:
    // Makes the actions on window and the menu.
    void CreateActions(QWidget& window);
    // Enables each action as document and the window allow: nothing but Exit, the editor
    // setting and the zoom while opening; Dump and Close once content is loaded (also when the
    // scan then failed), Save and Save As when it can be written as PBDF, Export All and
    // Import All once the scan found every texture, the texture's commands once textureShown
    // (the selected node's texture was shown without error), Undo and Redo when the
    // document's steps allow.
    void EnableActions(const TPodDocument& document, bool opening, bool textureShown);
    // Undo and Redo name the steps they would take.
    void NameSteps(const QUndoStack& steps);

    // button shows action: a click triggers it, and it is enabled while the action is.
    static void RunsAction(QPushButton& button, QAction& action);
};

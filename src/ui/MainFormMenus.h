#pragma once
// TMainFormMenus: the main window's menu bar and status bar. The menus show the window's
// actions (TMainFormActions), grouped as a desktop editor groups them:
//
//   File: Open, Open Recent, Save, Save As, Dump Stream, Export All, Import All, Close, Quit;
//   Edit: Undo, Redo, Import, Export, Edit Externally, External Editor;
//   View: Zoom In, Zoom Out, Actual Size, Fit;
//   Help: Keyboard Shortcuts, About.
//
// Each menu is public, so a command is added to the window's menus with one line:
//   FileMenu->addAction(SomeAction);
// The menu bar sits above the window's controls and the status bar below them; the window
// grows by their heights, so the controls keep their designed client area of 640 x 480.

class QBoxLayout;
class QMenu;
class QMenuBar;
class QWidget;
class TMainFormActions;
class TStatusLine;

class TMainFormMenus {
public:
    QMenuBar* MenuBar = nullptr;
    QMenu* FileMenu = nullptr;
    // The files opened last, newest first (filled by the window).
    QMenu* RecentMenu = nullptr;
    QMenu* EditMenu = nullptr;
    QMenu* ViewMenu = nullptr;
    QMenu* HelpMenu = nullptr;
    // The zoom, the pixel under the mouse and short confirmations.
    TStatusLine* StatusBar = nullptr;

protected:
    // Makes the menus of actions and both bars on window, whose layout holds its controls.
    void CreateMenus(QWidget& window, const TMainFormActions& actions);
};

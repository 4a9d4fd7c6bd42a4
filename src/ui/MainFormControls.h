#pragma once
// TMainFormControls: the main window's controls and file dialogs, under the names the window
// has always given them, made and laid out on the window by CreateControls. The controls are
// laid out on a client area of 632 x 446 and anchored, so that everything grows with the
// window: the file name, the tree's height and the preview with its width and height (the
// picture gets the room the window gains), the buttons keeping their distance to their panel's
// right edge. The window starts at, and never shrinks
// below, 640 x 480. The dialogs have no title, folder or file name of their own; the PBDF
// dialogs get their filter when the window is created.

#include <memory>

#include "ui/FileDialogs.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QWidget;
class TImage;
class TMemo;
class TPaletteView;
class TPanel;
class TTexturePreview;
class TTreeView;

class TMainFormControls {
public:
    // In the order they are laid out.
    TPanel* MainPanel = nullptr;
    TPanel* FilePanel = nullptr;
    QLineEdit* OpenEdit = nullptr;
    QPushButton* OpenButton = nullptr;
    std::unique_ptr<TOpenDialog> OpenDialog;
    QPushButton* DumpButton = nullptr;
    std::unique_ptr<TSaveDialog> DumpDialog;
    QPushButton* SaveButton = nullptr;
    std::unique_ptr<TSaveDialog> SaveDialog;
    QLabel* TexsLabel = nullptr;
    TTreeView* TexsTreeView = nullptr;
    QPushButton* ExitButton = nullptr;
    QSplitter* FileSplitter = nullptr;
    TPanel* ViewPanel = nullptr;
    // The preview, and its picture (the texture) and outline (the selected rectangle).
    TTexturePreview* Preview = nullptr;
    TImage* ViewImage = nullptr;
    TImage* RectImage = nullptr;
    QPushButton* ImpoButton = nullptr;
    std::unique_ptr<TOpenPictureDialog> ImpoDialog;
    QPushButton* ExpoButton = nullptr;
    std::unique_ptr<TSavePictureDialog> ExpoDialog;
    QSplitter* MainSplitter = nullptr;
    TMemo* InfoMemo = nullptr;
    // Beside the memo, below the preview: the palette of the paletted texture shown.
    TPaletteView* PaletteView = nullptr;

protected:
    TMainFormControls();
    ~TMainFormControls();

    // Makes the controls and dialogs on window, the dialogs' owner, which takes the controls.
    void CreateControls(QWidget& window);
};

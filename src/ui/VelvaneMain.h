#pragma once
// TMainForm: Velvane's one window. It owns PodStream, the decoded content of the open file,
// and Textures, the texture pages found in it, and runs every command of the program as the
// handler of one event: Open, the tree's selection (details and preview), Import, Export,
// Dump, Save and Exit. Its controls are public, under their design names, so tests can drive
// the window as a user would.
//
// Every handler runs inside one guard: an exception ends the command where it is, the
// command's closing steps run, and the message is shown in the error box (a critical message
// box titled "Velvane"); nothing escapes into Qt's event loop. The error box, ShowMessage and
// the five file dialogs can be answered by tests (OnErrorBox, OnShowMessage, each dialog's
// Executor), so no test ever waits on a modal window.

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "pbdf/PodFiles.h"
#include "textures/PodTextures.h"
#include "ui/FileDialogs.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTreeWidgetItem;
class TImage;
class TMemo;
class TPanel;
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

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    // Runs command; an exception's message goes to the error box.
    void Guarded(const std::function<void()>& command);

    void OpenCommand();
    void SelectCommand(QTreeWidgetItem* node);
    void ImportCommand();
    void ExportCommand();
    void DumpCommand();
    void SaveCommand();

    // The start Import and Export share: prepares dialog for the selected texture and shows
    // it; the texture's node and index once the user confirmed a file, else null.
    QTreeWidgetItem* ChooseFileForSelectedTexture(TFileDialog& dialog, int& textureIndex);
    void ShowOutline(const TPodTexture& texture, const TPodTextureRect& rect);

    bool centred_ = false;
};

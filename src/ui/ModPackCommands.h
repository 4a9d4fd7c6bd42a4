#pragma once
// TModPackCommands: the window's mod pack commands, one QAction each, run on a game folder:
//
//   Apply Mod Pack:   a pack (.zip) and the game folder are chosen; the pack's entries are
//                     checked and shown, the texture in the game beside the one the pack
//                     brings, each with its state; Apply writes the pack, all of it or nothing.
//   Mod Packs:        the packs applied to the game folder, with Remove.
//   Create Mod Pack:  a pack of every texture of a game folder that differs from its stock
//                     version, with its summary.
//
// The game folder offered is the one used last, else the folder of the open file. Checking,
// applying, removing and making a pack run off the window's thread behind a progress box
// (RunWork). When a pack changes the file the window has open, the document is protected: with
// unsaved changes the command refuses before anything is written; else the file is loaded again
// afterwards, so the window shows the new textures. In a build without mod packs the actions
// are disabled, saying why.
//
// Every dialog and question can be answered by tests instead (the pack's file dialog's
// Executor, OnChooseFolder, OnConfirmApply, OnShowModPacks, OnAskCreatePack, OnAskQuestion),
// so that no test waits on a modal window.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QWidget;
class TApplyPackDialog;
class TCreatePackDialog;
class TExternalEditing;
class TFileDialog;
class TModPacksDialog;
class TPodDocument;
class TTreeView;
struct TPackCheck;

// What the commands use of the window they run in.
struct TModPackWindow {
    QWidget* Window = nullptr;           // their actions' owner and their dialogs' parent
    TPodDocument* Document = nullptr;    // the file the window shows
    TExternalEditing* Editing = nullptr; // its textures open in an external editor
    TTreeView* Tree = nullptr;           // its nodes, one a texture
    // Runs a command as the window runs its own: an exception's message goes to its error box.
    std::function<void(const std::function<void()>& command)> Guard;
    // Opens a file as the window's Open does, in the guard.
    std::function<void(const QString& path)> OpenFile;
    // The window's message box and error box.
    std::function<void(const QString& text)> ShowMessage;
    std::function<void(const QString& text)> ShowErrorBox;
};

class TModPackCommands : public QObject {
    Q_OBJECT
public:
    explicit TModPackCommands(TModPackWindow window);
    ~TModPackCommands() override;

    QAction* ApplyModPackAction;
    QAction* ModPacksAction;
    QAction* CreateModPackAction;

    // The Open dialog of a pack.
    std::unique_ptr<TFileDialog> PackDialog;

    // The commands' handlers.
    void ApplyModPackClick();
    void ModPacksClick();
    void CreateModPackClick();

    // Enables the actions: while the window is idle, in a build with mod packs.
    void EnableActions(bool idle);

    // The game folder chosen, starting at start; empty when cancelled. Null shows the
    // system's folder dialog.
    std::function<QString(const QString& title, const QString& start)> OnChooseFolder;
    // Whether the user applies the pack dialog shows; null shows it.
    std::function<bool(TApplyPackDialog& dialog)> OnConfirmApply;
    // The user's time with the list of applied packs; null shows it until it is closed.
    std::function<void(TModPacksDialog& dialog)> OnShowModPacks;
    // Whether the user asks for the pack the dialog's fields describe; null shows it.
    std::function<bool(TCreatePackDialog& dialog)> OnAskCreatePack;
    // A question answered Yes or No; null shows a message box (No by default).
    std::function<bool(const QString& text)> OnAskQuestion;

    // The settings' keys of the folders last used.
    static constexpr const char* GameFolderKey = "ModPacks/GameFolder";
    static constexpr const char* PackFolderKey = "ModPacks/PackFolder";
    static constexpr const char* StockFolderKey = "ModPacks/StockFolder";

private:
    // The game folder, chosen from the one used last (else the open file's); empty when
    // cancelled.
    QString ChooseGameFolder();
    bool Ask(const QString& text);
    // Why the command may not change the files named (full paths): the open document among
    // them has unsaved changes; or empty.
    QString DocumentBlocker(const std::vector<std::string>& files, const QString& packName);
    // Whether the open document's file is among files.
    bool ChangesOpenFile(const std::vector<std::string>& files) const;
    // Loads the open file again, keeping the selected node where it can.
    void ReloadDocument();
    // The removal of the pack name from the game folder, as Remove in the list runs it.
    void RemovePack(const std::string& name, const QString& gameFolder, TModPacksDialog& dialog);
    // Shows the list of applied packs in dialog; its recovery notes in a message.
    void ListPacks(const QString& gameFolder, TModPacksDialog& dialog);
    // What the check's entries would write: the data files' full names.
    static std::vector<std::string> FilesWritten(const TPackCheck& check, bool replace);

    TModPackWindow window_;
};

#include "ui/VelvaneMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QUndoStack>
#include <QWindow>

#include <new>

#include "imaging/ImageFileReading.h"
#include "imaging/ImageFormat.h"
#include "imaging/PodUtils.h"
#include "pbdf/EncodedSave.h"
#include "pbdf/PodConst.h"
#include "platform/FileStream.h"
#include "platform/FileUtils.h"
#include "platform/MemoryStream.h"
#include "platform/SafeFileNames.h"
#include "platform/StreamErrors.h"
#include "platform/TextUtils.h"
#include "textures/RegionManifest.h"
#include "textures/TextureRegion.h"
#include "textures/TextureRegions.h"
#include "ui/EditorLauncher.h"
#include "ui/ExternalEditing.h"
#include "ui/FolderCommands.h"
#include "ui/HelpDialogs.h"
#include "ui/LocalPath.h"
#include "ui/Memo.h"
#include "ui/ModPackCommands.h"
#include "ui/PaletteView.h"
#include "ui/PictureDialogs.h"
#include "ui/PictureTypes.h"
#include "ui/PixelReadout.h"
#include "ui/PodDocument.h"
#include "ui/PodFilter.h"
#include "ui/RecentFiles.h"
#include "ui/ScopeExit.h"
#include "ui/StatusLine.h"
#include "ui/TextureDetails.h"
#include "ui/TexturePreview.h"
#include "ui/TreeView.h"
#include "ui/WindowLayout.h"
#include "ui/Workspace.h"

namespace {

// How the status bar names a rectangle: its name (control bytes escaped), its edges as stored
// and the page pixels they cover.
QString RectangleStatus(const TPodTextureRect& rect, const TTextureRegion& region) {
    const QString name = QString::fromStdString(Latin1DisplayText(rect.NameText()));
    QString text = QStringLiteral("%1: %2,%3 - %4,%5")
                       .arg(name)
                       .arg(rect.Left)
                       .arg(rect.Top)
                       .arg(rect.Right)
                       .arg(rect.Bottom);
    // The edges are stored values and are shown even when they cover nothing; the size and
    // position come from the region and would mean nothing then.
    if (region.Empty()) {
        return text + QStringLiteral(", no pixels of the page");
    }
    return text + QStringLiteral(", %1 x %2 pixels at %3,%4")
                      .arg(region.Width)
                      .arg(region.Height)
                      .arg(region.Left)
                      .arg(region.Top);
}

// The local file a drag carries, or empty.
QString DroppedFile(const QMimeData* data) {
    if (data == nullptr) {
        return {};
    }
    // The first local file counts; further files of the same drag are ignored, as the window holds
    // one document.
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            return url.toLocalFile();
        }
    }
    return {};
}

// The folder of the file last opened, kept across runs for the Open dialog.
const QString OpenFolderKey = QStringLiteral("OpenDialog/Folder");

} // namespace

TMainForm::TMainForm(QWidget* parent)
    : QWidget(parent), Document(new TPodDocument(this)),
      ExternalEditing(new TExternalEditing(this)),
      FolderCommands(new TFolderCommands(*Document, this)) {
    CreateControls(*this);
    CreateActions(*this);
    CreateMenus(*this, *this);
    ModPacks =
        new TModPackCommands({this, Document, ExternalEditing, TexsTreeView,
                              [this](const std::function<void()>& command) { Guarded(command); },
                              [this](const QString& path) { OpenFile(path); },
                              [this](const QString& text) { ShowMessage(text); },
                              [this](const QString& text) { ShowErrorBox(text); }});
    // The mod pack commands, in File between the file's commands and Close.
    FileMenu->insertAction(CloseAction, ModPacks->ApplyModPackAction);
    FileMenu->insertAction(CloseAction, ModPacks->ModPacksAction);
    FileMenu->insertAction(CloseAction, ModPacks->CreateModPackAction);
    FileMenu->insertSeparator(CloseAction);
    ConnectActions();
    ConnectDocument();
    new TPixelReadout(*Preview, *StatusBar, *Document, [this] {
        int index = -1;
        return textureShown_ && SelectedTexture(index).isValid() ? index : -1;
    });
    ShowFileInBars();
    Workspace = new TWorkspace(*this);
    FileMenu->insertAction(RecentMenu->menuAction(), Workspace->OpenFolderAction);
    FileMenu->insertAction(RecentMenu->menuAction(), Workspace->StockFolderAction);
    ViewMenu->addAction(Workspace->GalleryAction);
    setAcceptDrops(true);
    // A window put back where it was last closed is not centred again.
    centred_ = RestoreWindowLayout(*this, *MainSplitter, *FileSplitter);
    FormCreate();
}

TMainForm::~TMainForm() {
    // Run from the destructor's body, while the child widgets and the document still exist; Qt
    // deletes the children later, in the base class destructor.
    FormDestroy();
}

void TMainForm::DropMissingInitialDir(TFileDialog& dialog) {
    // A folder that was removed since the dialog last used it is forgotten, so the dialog is not
    // sent to a missing place.
    if (!DirectoryExists(LocalPath(dialog.InitialDir))) {
        dialog.InitialDir.clear();
    }
}

void TMainForm::OnTriggered(QAction* action, const std::function<void()>& command) {
    // The connection keeps its own copy of command, so the caller's may be a temporary. Guarded
    // stops exceptions here because Qt does not support throwing out of a slot through its event
    // loop.
    connect(action, &QAction::triggered, this, [this, command] { Guarded(command); });
}

void TMainForm::ConnectActions() {
    OnTriggered(OpenAction, [this] { OpenButtonClick(); });
    OnTriggered(DumpAction, [this] { DumpButtonClick(); });
    OnTriggered(SaveAction, [this] { SaveInPlaceClick(); });
    OnTriggered(SaveAsAction, [this] { SaveButtonClick(); });
    OnTriggered(CloseAction, [this] { CloseFileClick(); });
    OnTriggered(ExitAction, [this] { ExitButtonClick(); });
    OnTriggered(QuitAction, [this] { QuitClick(); });
    OnTriggered(ExportAllAction, [this] { FolderCommands->ExportAll(); });
    OnTriggered(ImportAllAction, [this] { FolderCommands->ImportAll(); });
    OnTriggered(ShortcutsAction, [this] { ShowShortcuts(this); });
    OnTriggered(AboutAction, [this] { ShowAbout(this); });
    connect(RecentMenu, &QMenu::aboutToShow, this, &TMainForm::FillRecentFilesMenu);
    connect(Preview, &TTexturePreview::ZoomChanged, StatusBar, &TStatusLine::SetZoom);
    OnTriggered(ImportAction, [this] { ImpoButtonClick(); });
    OnTriggered(ExportAction, [this] { ExpoButtonClick(); });
    OnTriggered(EditExternallyAction, [this] { EditExternallyClick(); });
    OnTriggered(EditorSettingAction, [this] { EditorSettingClick(); });
    OnTriggered(UndoAction, [this] { UndoClick(); });
    OnTriggered(RedoAction, [this] { RedoClick(); });
    OnTriggered(ExportRegionAction, [this] { ExportRegionClick(); });
    OnTriggered(ImportRegionAction, [this] { ImportRegionClick(); });
    OnTriggered(EditRegionExternallyAction, [this] { EditRegionExternallyClick(); });
    connect(Preview, &TTexturePreview::PageClicked, this,
            [this](int x, int y) { Guarded([&] { PreviewClick(x, y); }); });
    connect(ZoomInAction, &QAction::triggered, Preview, &TTexturePreview::ZoomIn);
    connect(ZoomOutAction, &QAction::triggered, Preview, &TTexturePreview::ZoomOut);
    connect(ActualSizeAction, &QAction::triggered, Preview, &TTexturePreview::ActualSize);
    connect(FitAction, &QAction::triggered, Preview, &TTexturePreview::Fit);
    connect(PaletteView, &TPaletteView::Hovered, this, [this](int, const QString& text) {
        if (text.isEmpty()) {
            StatusBar->clearMessage();
        } else {
            ShowStatusMessage(text);
        }
    });
    RunsAction(*OpenButton, *OpenAction);
    RunsAction(*DumpButton, *DumpAction);
    RunsAction(*SaveButton, *SaveAsAction);
    RunsAction(*ExitButton, *ExitAction);
    RunsAction(*ImpoButton, *ImportAction);
    RunsAction(*ExpoButton, *ExportAction);

    connect(ImpoDialog.get(), &TFileDialog::TypeChanged, this,
            [this] { Guarded([this] { ImpoDialogTypeChange(); }); });
    connect(ExpoDialog.get(), &TFileDialog::TypeChanged, this,
            [this] { Guarded([this] { ExpoDialogTypeChange(); }); });
    TexsTreeView->setContextMenuPolicy(Qt::DefaultContextMenu);
    connect(TexsTreeView, &TTreeView::NodeMenuRequested, this,
            [this](const QModelIndex& node, const QPoint& globalPos) {
                Guarded([&] { TexsTreeViewMenu(node, globalPos); });
            });
}

void TMainForm::ConnectDocument() {
    connect(Document, &TPodDocument::Closed, this, &TMainForm::ShowClosedFile);
    connect(Document, &TPodDocument::Opened, this, &TMainForm::ShowOpenedFile);
    connect(Document, &TPodDocument::Closed, this, &TMainForm::ShowFileInBars);
    connect(Document, &TPodDocument::Opened, this, &TMainForm::ShowFileInBars);
    // Emitted by the writes of undo steps: no error may pass back into the undo stack.
    connect(Document, &TPodDocument::TextureChanged, this, [this](int texture, bool palette) {
        Guarded([&] { ShowTextureChange(texture, palette); });
    });
    connect(Document, &TPodDocument::ModifiedChanged, this, &QWidget::setWindowModified);
    connect(Document, &TPodDocument::TextureMarkChanged, this, &TMainForm::MarkTexture);
    FolderCommands->AskRemap = [this](int texture, const QString& refusal) {
        return AskRemapMethod(texture, refusal);
    };
    FolderCommands->ShowStatus = [this](const QString& line) { ShowStatusMessage(line); };

    const QUndoStack* steps = Document->UndoStack();
    connect(steps, &QUndoStack::canUndoChanged, this, &TMainForm::UpdateActions);
    connect(steps, &QUndoStack::canRedoChanged, this, &TMainForm::UpdateActions);
    connect(steps, &QUndoStack::undoTextChanged, this, [this, steps] { NameSteps(*steps); });
    connect(steps, &QUndoStack::redoTextChanged, this, [this, steps] { NameSteps(*steps); });

    // The tree shows the selected node; another node starts at 1:1 (Import showing the
    // texture again, and a click on the picture selecting a node, keep the zoom).
    connect(TexsTreeView, &TTreeView::SelectedChanged, this,
            [this](const QModelIndex& node) { Guarded([&] { TexsTreeViewChange(node); }); });
    connect(TexsTreeView, &TTreeView::SelectedChanged, Preview, [this] {
        if (!keepZoom_) {
            Preview->ActualSize();
        }
    });

    // The editor's saves come into the document; its sessions end when the document lets go
    // of its file.
    connect(ExternalEditing, &TExternalEditing::Saved, this,
            [this](int texture, const QByteArray& content) {
                Guarded([&] { ExternalFileSaved(texture, content); });
            });
    connect(ExternalEditing, &TExternalEditing::RegionSaved, this,
            [this](int texture, int rect, const QByteArray& content) {
                Guarded([&] { ExternalRegionSaved(texture, rect, content); });
            });
    connect(ExternalEditing, &TExternalEditing::Refused, this,
            [this](int, const QString& reason) { ShowErrorBox(reason); });
    connect(Document, &TPodDocument::Closed, ExternalEditing, &TExternalEditing::StopAll);
}

void TMainForm::FormCreate() {
    OpenEdit->setText(QString());
    const QString filter = QString::fromUtf8(BuildPodFilter());
    OpenDialog->Filter = filter;
    SaveDialog->Filter = filter;
    RestorePictureDialog(*ImpoDialog);
    RestorePictureDialog(*ExpoDialog);
    OfferStoredOpenFolder();
    TexsTreeView->Clear();
    InfoMemo->Clear();
    UpdateActions();
}

void TMainForm::FormDestroy() {
    // The window stops showing the document, which lets go of its file: the editing sessions
    // end with it, their files removed. The document itself goes with the window.
    Document->disconnect(this);
    Document->UndoStack()->disconnect(this);
    // Disconnecting removed the connections to the window alone: Closed still reaches
    // ExternalEditing, whose StopAll ends the sessions.
    Document->Close();
}

void TMainForm::UpdateActions() {
    int texture = 0;
    int rect = 0;
    // The two numbers are not used here; the answer of SelectedRectangle decides whether the
    // rectangle commands can be enabled.
    EnableActions(*Document, opening_, textureShown_, SelectedRectangle(texture, rect));
    ModPacks->EnableActions(!opening_);
}

void TMainForm::SetTextureShown(bool shown) {
    // The flag and the actions change together: SelectedRectangle reads textureShown_, so actions
    // left as they were would disagree with it.
    textureShown_ = shown;
    UpdateActions();
}

void TMainForm::ShowMessage(const QString& text) {
    // A handler that has been set takes the place of the modal box, and the call returns without
    // waiting for a user. ShowErrorBox works the same way.
    if (OnShowMessage) {
        OnShowMessage(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(ApplicationTitle), text,
                    QMessageBox::Ok, this);
    box.exec();
}

void TMainForm::ShowErrorBox(const QString& text) {
    if (OnErrorBox) {
        OnErrorBox(text);
        return;
    }
    QMessageBox::critical(this, QString::fromLatin1(ApplicationTitle), text);
}

void TMainForm::ShowStatusMessage(const QString& text) {
    StatusBar->ShowConfirmation(text);
}

// Runs command and shows what it throws as an error box. The box opens after the catch block has
// ended, so no exception is being handled while the box runs its own event loop. Callers that need
// to know whether the command succeeded preset a variable to failure and let the command change
// it, as closeEvent does.
void TMainForm::Guarded(const std::function<void()>& command) {
    QString message;
    try {
        command();
        // bad_alloc derives from std::exception, so its handler must stand first to give its own
        // message.
        return;
    } catch (const std::bad_alloc&) {
        message = QString::fromLatin1(PodConst::SOutOfMemory);
    } catch (const std::exception& error) {
        message = QString::fromUtf8(error.what());
    } catch (...) {
        message = QStringLiteral("Unexpected error");
    }
    try {
        ShowErrorBox(message);
    } catch (...) {
        // Nothing may cross the event loop; the message is lost only if even showing it fails.
    }
}

void TMainForm::ExitButtonClick() {
    close();
}

void TMainForm::OfferStoredOpenFolder() {
    OpenDialog->InitialDir = QSettings().value(OpenFolderKey).toString();
    DropMissingInitialDir(*OpenDialog);
}

void TMainForm::OpenButtonClick() {
    // The dialog starts in the folder of the file this window opened last, or else of the
    // one opened last in any run (read when the window was made); never in a folder that is
    // gone.
    DropMissingInitialDir(*OpenDialog);
    if (OpenDialog->InitialDir.isEmpty()) {
        OfferStoredOpenFolder();
    }
    if (!OpenDialog->Execute()) {
        return;
    }
    LoadFile(OpenDialog->FileName);
}

void TMainForm::OpenFile(const QString& path) {
    // Guards itself, because dropEvent calls it from a queued call with nothing above it to catch
    // an exception.
    Guarded([this, &path] {
        // Made absolute first: LoadFile takes the folder from this path and stores it for later
        // runs, when a relative one could mean another place.
        const QString fullName = QFileInfo(path).absoluteFilePath();
        OpenDialog->FileName = fullName;
        LoadFile(fullName);
    });
}

void TMainForm::LoadFile(const QString& fullName) {
    if (!MayDiscardContent()) {
        return;
    }
    const std::string file = LocalPath(fullName);
    // A file that cannot be opened (a folder, a FIFO, one without read permission) is refused
    // with the system's reason before anything changes: the window stays as it was.
    try {
        TFileStream probe(file, TFileStream::fmOpenRead);
    } catch (const EFOpenError& e) {
        throw EStreamError::NamingFile(
            std::string(e.what()) +
                (e.SystemError() ? " (" + e.SystemError().message() + ")" : std::string()),
            file);
    }
    const QString name = FromLocal(ExtractFileName(file));
    const QString folder = FromLocal(ExtractFilePath(file));
    // Stored only when it changes: every store rewrites and flushes the settings file, which
    // would cost a repeated Open of the same folder more than its scan.
    // One settings object serves the whole command: each one made reads the settings files'
    // dates again.
    QSettings settings;
    if (settings.value(OpenFolderKey).toString() != folder) {
        settings.setValue(OpenFolderKey, folder);
    }
    OpenDialog->InitialDir = folder;

    // The file's name, and the other dialogs prepared for it, also when it fails to load.
    OpenEdit->setText(name);
    OpenEdit->setToolTip(fullName);
    DumpDialog->FileName = name + QStringLiteral(".dmp");
    DumpDialog->InitialDir = folder;
    SaveDialog->SetFilterIndex(OpenDialog->FilterIndex());
    SaveDialog->FileName = name;
    SaveDialog->InitialDir = folder;
    OfferFolder(*ImpoDialog, folder, settings);
    OfferFolder(*ExpoDialog, folder, settings);

    // The tree and the memo repaint once, when the command ends, however it ends; the
    // commands are enabled again then, as the document allows.
    TexsTreeView->BeginUpdate();
    InfoMemo->BeginUpdate();
    opening_ = true;
    UpdateActions();
    TScopeExit closing([this] {
        TexsTreeView->EndUpdate();
        InfoMemo->EndUpdate();
        opening_ = false;
        UpdateActions();
    });
    // The window shows the document as it lets go of the old file (ShowClosedFile) and as it
    // has loaded the new one (ShowOpenedFile); a failed scan still shows the report, and the
    // file loaded goes to the top of Open Recent all the same.
    try {
        Document->Load(fullName);
    } catch (...) {
        if (Document->IsLoaded()) {
            AddRecentFile(Document->Path(), settings);
        }
        throw;
    }
    AddRecentFile(Document->Path(), settings);
}

void TMainForm::ShowFileInBars() {
    const bool loaded = Document->IsLoaded();
    // "[*]" shows the modified mark while the document is modified, and nothing otherwise.
    setWindowTitle(loaded ? Document->FileName() + QStringLiteral("[*] - Velvane (experimental)")
                          : QStringLiteral("Velvane (experimental)[*]"));
    const std::string problem = loaded ? EncodedSaveProblem(Document->Content()) : std::string();
    StatusBar->SetNotice(problem.empty() ? QString()
                                         : QStringLiteral("Save is not offered: ") +
                                               QString::fromStdString(problem));
}

void TMainForm::FillRecentFilesMenu() {
    // Filled each time the menu is about to show, so it needs no update when a file is opened or
    // removed.
    FillRecentMenu(*RecentMenu, [this](const QString& path) { OpenRecentFile(path); });
}

void TMainForm::OpenRecentFile(const QString& path) {
    Guarded([this, &path] {
        // The entry goes away, but LoadFile still runs: its probe then reports to the user why the
        // path cannot be opened.
        if (!QFileInfo(path).isFile()) {
            RemoveRecentFile(path);
        }
        OpenDialog->FileName = path;
        LoadFile(path);
    });
}

// Empties the views when the document lets go of its file, both on Close and in the middle of
// loading another. OpenEdit is left alone, because LoadFile has already written the new file's
// name there.
void TMainForm::ShowClosedFile() {
    TexsTreeView->Clear();
    InfoMemo->Clear();
    Preview->Clear();
    PaletteView->Clear();
    PaletteView->hide();
    // The preview's Clear keeps the zoom, so it is reset here and the next file starts at 1:1.
    Preview->ActualSize();
    // Comes last, so the actions are worked out with the tree already empty.
    SetTextureShown(false);
}

void TMainForm::ShowOpenedFile() {
    for (const QString& line : Document->ReportLines()) {
        InfoMemo->Add(line);
    }
    // Textures found before a failed scan get no nodes: no command reaches them.
    if (!Document->IsScanned()) {
        return;
    }
    // One node per texture, its rectangles under it, inserted at once; a node's text is made
    // when the tree shows it.
    const TPodTextures& textures = Document->Textures();
    std::vector<int> rectCounts(textures.size());
    for (size_t i = 0; i < textures.size(); ++i) {
        rectCounts[i] = static_cast<int>(textures[i].Rects.size());
    }
    TexsTreeView->AddNodes(rectCounts, [this](int texture, int rect) {
        if (!Document->HasTexture(texture)) {
            return QString();
        }
        if (rect < 0) {
            return Document->TextureName(texture);
        }
        const std::vector<TPodTextureRect>& rects = Document->Texture(texture).Rects;
        return static_cast<size_t>(rect) < rects.size()
                   ? RectangleName(rects[static_cast<size_t>(rect)])
                   : QString();
    });
}

void TMainForm::TexsTreeViewChange(const QModelIndex& node) {
    InfoMemo->Clear();
    Preview->Clear();
    PaletteView->Clear();
    PaletteView->hide();
    if (!node.isValid()) {
        return;
    }
    const int index = TTreeView::NodeData(node);
    if (!Document->HasTexture(index)) {
        return;
    }
    InfoMemo->BeginUpdate();
    SetTextureShown(false);
    TScopeExit endBatch([this] { InfoMemo->EndUpdate(); });

    InfoMemo->Clear();
    InfoMemo->Add(QString());
    const TPodTexture& texture = Document->Texture(index);
    const TPodTextureRect* rect = nullptr;
    if (TTreeView::IsRectangleNode(node)) {
        rect = &texture.Rects.at(static_cast<size_t>(node.row()));
    }
    for (const QString& line :
         rect != nullptr ? RectangleDetailLines(*rect) : TextureDetailLines(texture)) {
        InfoMemo->Add(line);
    }

    TMemoryStream palette;
    TMemoryStream pixels;
    ReadTextureBytes(Document->Content(), texture, pixels, palette);
    TBitmapHandle picture = texture.IsPaletted()
                                ? Pal8ToDib(pixels, palette, texture.Width, texture.Height)
                                : Rgb565ToDib(pixels, texture.Width, texture.Height);
    TBitmapHandle outline = rect != nullptr ? OutlineToDib(texture.Width, texture.Height,
                                                           RectanglePixelEdges(texture, *rect))
                                            : nullptr;
    Preview->Show(std::move(picture), std::move(outline));
    if (texture.IsPaletted()) {
        PaletteView->Show(palette, pixels);
        PaletteView->show();
    }
    SetTextureShown(true);
}

void TMainForm::ShowTextureChange(int texture, bool paletteChanged) {
    if (stepping_ && steppedTexture_ < 0) {
        steppedTexture_ = texture;
        steppedPalette_ = paletteChanged;
    }
    const QModelIndex node = TexsTreeView->Selected();
    int shown = 0;
    if (!node.isValid() || !SelectedTexture(shown).isValid()) {
        return;
    }
    if (shown != texture && !(paletteChanged && Document->SharePalette(shown, texture))) {
        return;
    }
    if (importing_) {
        changeWaiting_ = true;
        return;
    }
    TexsTreeViewChange(node);
}

QModelIndex TMainForm::SelectedTexture(int& textureIndex) const {
    const QModelIndex node = TTreeView::TextureNodeOf(TexsTreeView->Selected());
    if (!node.isValid()) {
        return {};
    }
    const int index = TTreeView::NodeData(node);
    if (!Document->HasTexture(index)) {
        return {};
    }
    textureIndex = index;
    return node;
}

QModelIndex TMainForm::ChooseFileForSelectedTexture(TFileDialog& dialog, int& textureIndex) {
    int index = 0;
    const QModelIndex node = SelectedTexture(index);
    if (!node.isValid()) {
        return {};
    }
    DropMissingInitialDir(dialog);
    ProposePicture(dialog, TTreeView::NodeText(node));
    if (!dialog.Execute()) {
        return {};
    }
    RememberPictureDialog(dialog);
    textureIndex = index;
    return node;
}

void TMainForm::ImpoDialogTypeChange() {
    FollowPictureType(*ImpoDialog);
}

void TMainForm::ExpoDialogTypeChange() {
    FollowPictureType(*ExpoDialog);
}

void TMainForm::ExpoButtonClick() {
    int index = 0;
    if (!ChooseFileForSelectedTexture(*ExpoDialog, index).isValid()) {
        return;
    }
    TMemoryStream file;
    Document->Export(index, PictureFormat(*ExpoDialog), file);
    Document->RefuseWritingOverLoaded(ExpoDialog->FileName);
    file.SaveToFile(LocalPath(ExpoDialog->FileName));
    ShowStatusMessage(QStringLiteral("Exported ") + QFileInfo(ExpoDialog->FileName).fileName());
}

void TMainForm::ImpoButtonClick() {
    int index = 0;
    // Kept as a persistent index: the remap question runs the event loop.
    const QPersistentModelIndex node = ChooseFileForSelectedTexture(*ImpoDialog, index);
    if (!node.isValid()) {
        return;
    }
    TMemoryStream file;
    imaging::LoadImageFile(LocalPath(ImpoDialog->FileName), file);
    // The file's own bytes tell its format, whatever type entry is chosen.
    const TImageFormat format =
        ImageFormatOfContent(file.Memory(), static_cast<size_t>(file.Size()));
    // The command shows the texture itself below: a change's repaint (the import's, or one
    // the editor made while the remap question was open) waits for it.
    TPodDocument::TImportResult result = TPodDocument::TImportResult::Declined;
    {
        importing_ = true;
        changeWaiting_ = false;
        TScopeExit imported([this] { importing_ = false; });
        result = Document->Import(index, format, file,
                                  TRemapChoice::Asking([this, index](const std::string& refusal) {
                                      return AskRemapMethod(index, QString::fromStdString(refusal));
                                  }));
    }
    if (result == TPodDocument::TImportResult::Declined) {
        // A remap the user declines ends the command as a refusal does.
        if (changeWaiting_) {
            TexsTreeViewChange(TexsTreeView->Selected());
        }
        return;
    }
    if (result == TPodDocument::TImportResult::WrongSize) {
        ShowMessage(QStringLiteral("Internal error"));
    } else if (result == TPodDocument::TImportResult::Changed) {
        ShowStatusMessage(QStringLiteral("Imported ") + QFileInfo(ImpoDialog->FileName).fileName());
    }
    // Shows the texture (its node, whatever node was selected); the tree keeps its selection.
    TexsTreeViewChange(node);
}

void TMainForm::DumpButtonClick() {
    DropMissingInitialDir(*DumpDialog);
    if (!DumpDialog->Execute()) {
        return;
    }
    Document->Dump(DumpDialog->FileName);
}

// Save As. Returns false when the dialog was cancelled or the document did not save;
// MayDiscardContent relies on this to keep the content. Errors are thrown.
bool TMainForm::SaveButtonClick() {
    DropMissingInitialDir(*SaveDialog);
    if (!SaveDialog->Execute()) {
        return false;
    }
    // The document receives the question as a callback and decides itself whether to ask it.
    // OnAskReplaceChangedFile, when set, answers in place of the dialog.
    const bool saved = Document->Save(SaveDialog->FileName, [this](const QString& name) {
        return OnAskReplaceChangedFile ? OnAskReplaceChangedFile(name)
                                       : AskReplaceChangedFile(this, name);
    });
    if (saved) {
        ShowStatusMessage(QStringLiteral("Saved ") + QFileInfo(SaveDialog->FileName).fileName());
    }
    return saved;
}

bool TMainForm::SaveInPlaceClick() {
    // Tested again here and not left to the action's enabled state, as the method can also be
    // called directly.
    if (!Document->IsLoaded() || !Document->CanSave()) {
        return false;
    }
    const bool saved = Document->Save(Document->Path(), [this](const QString& name) {
        return OnAskReplaceChangedFile ? OnAskReplaceChangedFile(name)
                                       : AskReplaceChangedFile(this, name);
    });
    if (saved) {
        ShowStatusMessage(QStringLiteral("Saved ") + Document->FileName());
    }
    return saved;
}

void TMainForm::CloseFileClick() {
    // IsLoaded stands first, so nothing is asked when there is no file to close.
    if (!Document->IsLoaded() || !MayDiscardContent()) {
        return;
    }
    Document->Close();
    // The name is cleared here and not in ShowClosedFile, which also runs during LoadFile, when
    // the field already shows the next file.
    OpenEdit->clear();
    OpenEdit->setToolTip(QString());
}

void TMainForm::QuitClick() {
    // Each window asks about its own changes; one the user keeps open ends the quit.
    QApplication::closeAllWindows();
}

void TMainForm::UndoClick() {
    QUndoStack* steps = Document->UndoStack();
    // Read before the step: afterwards undoText would name the next older step.
    const QString step = steps->undoText();
    StepAndShow([steps] { steps->undo(); });
    // Empty when there was nothing to undo, and then nothing is reported.
    if (!step.isEmpty()) {
        ShowStatusMessage(QStringLiteral("Undone: ") + step);
    }
}

void TMainForm::RedoClick() {
    QUndoStack* steps = Document->UndoStack();
    // Read first for the same reason as in UndoClick: the redo moves on to the next step.
    const QString step = steps->redoText();
    StepAndShow([steps] { steps->redo(); });
    if (!step.isEmpty()) {
        ShowStatusMessage(QStringLiteral("Redone: ") + step);
    }
}

void TMainForm::StepAndShow(const std::function<void()>& step) {
    stepping_ = true;
    steppedTexture_ = -1;
    {
        TScopeExit stepped([this] { stepping_ = false; });
        step();
    }
    // A texture whose palette came back with the step shows it already.
    int shown = -1;
    if (steppedTexture_ < 0 ||
        (SelectedTexture(shown).isValid() &&
         (shown == steppedTexture_ ||
          (steppedPalette_ && Document->SharePalette(shown, steppedTexture_))))) {
        return;
    }
    // The user sees what came back: the texture's node, scrolled into view.
    if (const QModelIndex node = TexsTreeView->Node(steppedTexture_);
        node.isValid() && TTreeView::NodeData(node) == steppedTexture_) {
        TexsTreeView->Select(node);
        TexsTreeView->scrollTo(node);
    }
}

void TMainForm::MarkTexture(int texture, bool changed) {
    const QModelIndex node = TexsTreeView->Node(texture);
    if (node.isValid() && TTreeView::NodeData(node) == texture) {
        TexsTreeView->MarkChanged(texture, changed);
    }
}

void TMainForm::TexsTreeViewMenu(const QModelIndex& node, const QPoint& globalPos) {
    if (!node.isValid()) {
        return;
    }
    // The menu acts on the node it was opened on, shown as the selection.
    if (TexsTreeView->Selected() != node) {
        TexsTreeView->Select(node);
    }
    // A rectangle's node offers the rectangle's commands; the page's stay on the texture's.
    (TTreeView::IsRectangleNode(node) ? RegionMenu : TextureMenu)->popup(globalPos);
}

void TMainForm::EditExternallyClick() {
    int index = 0;
    // As Export: only the texture whose preview is shown.
    if (!SelectedTexture(index).isValid() || !textureShown_) {
        return;
    }
    const bool wasEditing = ExternalEditing->IsEditing(index);
    const QString path = ExternalEditing->BeginTexture(*Document, index);
    const QString failure = OnLaunchEditor ? OnLaunchEditor(path) : LaunchEditor(path);
    if (!failure.isEmpty()) {
        if (!wasEditing) {
            ExternalEditing->End(index);
        }
        ShowErrorBox(failure);
    }
}

void TMainForm::EditorSettingClick() {
    const QString current = EditorCommand();
    const std::optional<QString> chosen =
        OnAskEditorCommand ? OnAskEditorCommand(current) : AskEditorCommand(this, current);
    // No value means the question was cancelled. An empty command is still a value and is stored.
    if (chosen) {
        SetEditorCommand(*chosen);
    }
}

void TMainForm::ExternalFileSaved(int texture, const QByteArray& content) {
    // The save names its texture by number, which the document may no longer have when the save
    // arrives.
    if (!Document->HasTexture(texture)) {
        return;
    }
    // importing_ is not set here as it is for the import commands, so ShowTextureChange can redraw
    // at once and no redraw follows below.
    const TPodDocument::TImportResult result = ExternalEditing->ImportSave(
        *Document, texture, content, [this, texture](const std::string& refusal) {
            return AskRemapMethod(texture, QString::fromStdString(refusal));
        });
    if (result == TPodDocument::TImportResult::WrongSize) {
        ShowMessage(QStringLiteral("Internal error"));
    } else if (result == TPodDocument::TImportResult::Changed) {
        ShowStatusMessage(QStringLiteral("Imported the editor's save of ") +
                          Document->TextureName(texture));
    }
}

std::optional<TRemapMethod> TMainForm::AskRemapMethod(int index, const QString& refusal) {
    const QString name = Document->TextureName(index);
    // OnAskRemap, when set, answers in place of the dialog. Cancel leaves the switch and becomes
    // an empty optional, which tells the import that no method was chosen.
    switch (OnAskRemap ? OnAskRemap(name, refusal) : AskRemap(this, name, refusal)) {
    case TRemapAnswer::Nearest:
        return TRemapMethod::Nearest;
    case TRemapAnswer::Dither:
        return TRemapMethod::Dither;
    case TRemapAnswer::Cancel:
        break;
    }
    return std::nullopt;
}

// Asks whether the loaded content may be given up and returns true if it may. LoadFile,
// CloseFileClick and closeEvent call it before they let go of anything. Cancelling, a cancelled
// Save As and a failed save all return false.
bool TMainForm::MayDiscardContent() {
    // A save the editor has just made counts among the changes.
    ExternalEditing->CheckNow();
    if (!Document->IsModified()) {
        return true;
    }
    const QString name = Document->FileName();
    const bool canSave = Document->CanSave();
    TSaveChangesAnswer answer =
        OnAskSaveChanges ? OnAskSaveChanges(name, canSave) : AskSaveChanges(this, name, canSave);
    // The dialog is told whether saving is possible, but the answer is checked as well: a Save
    // that cannot be carried out counts as Cancel, so the changes are kept.
    if (answer == TSaveChangesAnswer::Save && !canSave) {
        answer = TSaveChangesAnswer::Cancel;
    }
    switch (answer) {
    case TSaveChangesAnswer::Discard:
        return true;
    case TSaveChangesAnswer::Save: {
        bool saved = false;
        // Guarded here so that a failing save shows its error and leaves saved false; the caller
        // then stops as it would after Cancel.
        Guarded([this, &saved] { saved = SaveButtonClick(); });
        return saved;
    }
    case TSaveChangesAnswer::Cancel:
        break;
    }
    return false;
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
    // Enter that no focused button took runs the default button's command, Open.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Enter on the numeric keypad carries KeypadModifier, which the test above masks out;
        // Shift+Enter and the like go to the base class. While OpenAction is disabled, trigger()
        // does nothing.
        OpenAction->trigger();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TMainForm::showEvent(QShowEvent* event) {
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Centring then would move a window the user has already placed.
    if (!centred_ && !event->spontaneous()) {
        centred_ = true;
        if (const QScreen* screen = this->screen()) {
            // move() places the frame: the window's own area lies inside the frame's margins.
            const QRect area = screen->availableGeometry();
            // Without a native window the frame is unknown and counts as zero.
            const QMargins frame =
                windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
            // With the area's centre at (960, 540), a window of 800 x 600 and a frame 8 wide at
            // the left and 30 high at the top, the frame goes to (552, 210) and the window's own
            // area starts at (560, 240).
            move(area.center() - QPoint(width() / 2, height() / 2) -
                 QPoint(frame.left(), frame.top()));
        }
    }
    QWidget::showEvent(event);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // Starts as false, so an error while asking keeps the window open and the changes with it.
    bool mayClose = false;
    Guarded([this, &mayClose] { mayClose = MayDiscardContent(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    // Ended after the user has agreed; a close that is refused above leaves the editing sessions
    // running.
    ExternalEditing->StopAll();
    StoreWindowLayout(*this, *MainSplitter, *FileSplitter);
    event->accept();
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    // A drag without a local file is not accepted, and Qt then delivers no drop for it.
    if (!DroppedFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void TMainForm::dropEvent(QDropEvent* event) {
    const QString file = DroppedFile(event->mimeData());
    if (file.isEmpty()) {
        return;
    }
    // Must happen inside the handler, as the event is gone when the queued call runs.
    event->acceptProposedAction();
    // Opened once the drop has ended: the drag's source is not kept waiting on a question.
    QMetaObject::invokeMethod(
        this, [this, file] { OpenFile(file); }, Qt::QueuedConnection);
}

// The rectangle commands: picking a rectangle on the picture, and exporting, importing and
// editing one rectangle's region on its own, each on the region the document works out for
// the rectangle (TPodDocument::Region), the one the outline shows.

bool TMainForm::SelectedRectangle(int& textureIndex, int& rectIndex) const {
    const QModelIndex node = TexsTreeView->Selected();
    int index = 0;
    if (!textureShown_ || !TTreeView::IsRectangleNode(node) || !SelectedTexture(index).isValid()) {
        return false;
    }
    const int rect = node.row();
    if (rect < 0 || static_cast<size_t>(rect) >= Document->Texture(index).Rects.size()) {
        return false;
    }
    textureIndex = index;
    rectIndex = rect;
    return true;
}

void TMainForm::PreviewClick(int x, int y) {
    int index = 0;
    const QModelIndex textureNode = SelectedTexture(index);
    if (!textureNode.isValid() || !textureShown_) {
        return;
    }
    const TPodTexture& texture = Document->Texture(index);
    const std::optional<size_t> rect = SmallestRectangleAt(texture, x, y);
    QModelIndex node = textureNode;
    if (const QModelIndex child =
            rect ? TexsTreeView->Child(textureNode.row(), static_cast<int>(*rect)) : QModelIndex();
        child.isValid()) {
        node = child;
    }
    {
        keepZoom_ = true;
        TScopeExit zoomKept([this] { keepZoom_ = false; });
        if (TexsTreeView->Selected() != node) {
            TexsTreeView->Select(node);
        }
        TexsTreeView->scrollTo(node);
    }
    if (rect) {
        const TPodTextureRect& chosen = texture.Rects[*rect];
        ShowStatusMessage(RectangleStatus(chosen, RectangleRegion(texture, chosen)));
    } else {
        ShowStatusMessage(QStringLiteral("No rectangle at %1,%2").arg(x).arg(y));
    }
}

// The rectangle counterpart of ChooseFileForSelectedTexture. The indices are taken before the
// dialog opens and handed out once it is accepted; false means no rectangle was selected or the
// dialog was cancelled.
bool TMainForm::ChooseFileForSelectedRectangle(TFileDialog& dialog, int& textureIndex,
                                               int& rectIndex) {
    int index = 0;
    int rect = 0;
    if (!SelectedRectangle(index, rect)) {
        return false;
    }
    // A rectangle that covers no pixels is refused before the dialog shows.
    Document->Region(index, rect);
    DropMissingInitialDir(dialog);
    // The name comes from the file's content: made safe before it is offered as a file name.
    const QString extension = DefaultPictureExt(dialog);
    const std::string name = SafeFileName(
        RegionNameStem(Document->Texture(index).Rects[static_cast<size_t>(rect)].NameText()));
    dialog.FileName = QString::fromStdString(name) + QLatin1Char('.') + extension;
    // The default extension is the one just put into the proposed name, so a name typed without
    // one gets the same type.
    dialog.SetDefaultExt(extension);
    if (!dialog.Execute()) {
        return false;
    }
    textureIndex = index;
    rectIndex = rect;
    return true;
}

void TMainForm::ExportRegionClick() {
    int index = 0;
    int rect = 0;
    if (!ChooseFileForSelectedRectangle(*ExpoDialog, index, rect)) {
        return;
    }
    TMemoryStream file;
    // As in ExpoButtonClick, conversion and refusal both come before the file on disk is touched.
    Document->ExportRegion(index, rect, PictureFormat(*ExpoDialog), file);
    Document->RefuseWritingOverLoaded(ExpoDialog->FileName);
    file.SaveToFile(LocalPath(ExpoDialog->FileName));
}

void TMainForm::ImportRegionClick() {
    int index = 0;
    int rect = 0;
    if (!ChooseFileForSelectedRectangle(*ImpoDialog, index, rect)) {
        return;
    }
    TMemoryStream file;
    imaging::LoadImageFile(LocalPath(ImpoDialog->FileName), file);
    // As Import: the command shows the texture itself below, so a change's repaint waits.
    TPodDocument::TImportResult result = TPodDocument::TImportResult::Declined;
    {
        importing_ = true;
        changeWaiting_ = false;
        TScopeExit imported([this] { importing_ = false; });
        result = Document->ImportRegion(
            index, rect, ImageFormatOfContent(file.Memory(), static_cast<size_t>(file.Size())),
            file, TRemapChoice::Asking([this, index](const std::string& refusal) {
                // The question names the texture, not the rectangle, so the texture's index alone
                // is passed on.
                return AskRemapMethod(index, QString::fromStdString(refusal));
            }));
    }
    // A declined import ends here unless another change arrived meanwhile; that one is still
    // undrawn, and the redraw below shows it.
    if (result == TPodDocument::TImportResult::Declined && !changeWaiting_) {
        return;
    }
    if (result == TPodDocument::TImportResult::WrongSize) {
        ShowMessage(QStringLiteral("Internal error"));
    }
    // The rectangle's node stays selected: it is shown again, its outline over the new pixels.
    TexsTreeViewChange(TexsTreeView->Selected());
}

void TMainForm::EditRegionExternallyClick() {
    int index = 0;
    int rect = 0;
    if (!SelectedRectangle(index, rect)) {
        return;
    }
    // As in EditExternallyClick, a failed launch ends a session this click began and spares one
    // already running. The session is found by texture and rectangle together.
    const bool wasEditing = ExternalEditing->IsEditingRegion(index, rect);
    const QString path = ExternalEditing->BeginRegion(*Document, index, rect);
    const QString failure = OnLaunchEditor ? OnLaunchEditor(path) : LaunchEditor(path);
    if (!failure.isEmpty()) {
        if (!wasEditing) {
            ExternalEditing->EndRegion(index, rect);
        }
        ShowErrorBox(failure);
    }
}

void TMainForm::ExternalRegionSaved(int texture, int rect, const QByteArray& content) {
    // Both numbers date from the start of the session, so they are checked against the document as
    // it is now. HasTexture must come first, because Texture is called with the same index.
    if (!Document->HasTexture(texture) || rect < 0 ||
        static_cast<size_t>(rect) >= Document->Texture(texture).Rects.size()) {
        return;
    }
    const TPodDocument::TImportResult result = ExternalEditing->ImportRegionSave(
        *Document, texture, rect, content, [this, texture](const std::string& refusal) {
            return AskRemapMethod(texture, QString::fromStdString(refusal));
        });
    if (result == TPodDocument::TImportResult::WrongSize) {
        ShowMessage(QStringLiteral("Internal error"));
    }
}

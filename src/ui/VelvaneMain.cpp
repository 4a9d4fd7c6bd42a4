#include "ui/VelvaneMain.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <new>

#include "imaging/ImageFileReading.h"
#include "imaging/Palette.h"
#include "imaging/PodUtils.h"
#include "pbdf/BackupSave.h"
#include "pbdf/FileReport.h"
#include "pbdf/KindCheck.h"
#include "pbdf/PodConst.h"
#include "platform/FileStream.h"
#include "platform/FileUtils.h"
#include "platform/MemoryStream.h"
#include "platform/SafeFileWriter.h"
#include "platform/StreamErrors.h"
#include "platform/TextUtils.h"
#include "textures/TextureImages.h"
#include "textures/TextureOverlaps.h"
#include "ui/ExternalEditing.h"
#include "ui/ImageControl.h"
#include "ui/Memo.h"
#include "ui/Panel.h"
#include "ui/PodFilter.h"
#include "ui/PreviewZoom.h"
#include "ui/ScopeExit.h"
#include "ui/TextureChange.h"
#include "ui/TreeView.h"
#include "ui/WidgetColours.h"

namespace {

constexpr TAnchors akAll = akLeft | akTop | akRight | akBottom;
constexpr TAnchors akTopRight = akTop | akRight;
constexpr int SplitterMinSize = 95;

// The picture dialogs' types, one for each image format ("TARGA Image (*.tga)|*.tga|..."); PNG
// comes after the two of the design, whose indexes keep their meaning.
QString PictureFilter() {
    QStringList entries;
    for (const TImageFormatInfo& format : ImageFormats) {
        const QString pattern = QStringLiteral("*.") + QString::fromLatin1(format.Name);
        entries << QString::fromLatin1(format.Description) + QStringLiteral(" (") + pattern +
                       QLatin1Char(')')
                << pattern;
    }
    return entries.join(QLatin1Char('|'));
}
constexpr int BmpFilterIndex = 2;
constexpr int PngFilterIndex = 3;

// File names go to the core in UTF-8, its encoding on every system (the file system's on
// Linux; the core turns them into UTF-16 on Windows), and come back the same way.
std::string LocalPath(const QString& path) {
    return path.toStdString();
}
QString FromLocal(const std::string& text) {
    return QString::fromStdString(text);
}
// Rectangle names are 8-bit characters, each shown as it stands.
QString RectNameText(const std::string& name) {
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}
QString HexLine(const char* label, uint32_t value) {
    return QString::fromLatin1(label) + QLatin1Char('$') + QString::fromLatin1(Hex8(value));
}

QPushButton* NewButton(const QString& caption, const QString& hint) {
    auto* button = new QPushButton(caption);
    button->setToolTip(hint);
    // Enter clicks the button that has the focus, as a default button does elsewhere.
    button->setAutoDefault(true);
    return button;
}

// A button's design bounds, widened to the left where its caption needs more room in the
// system's font than the design gives it; the right edge, to which it is anchored, stays.
QRect WidenedForCaption(QPushButton* button, QRect design) {
    const int needed = button->sizeHint().width();
    if (needed > design.width()) {
        design.setLeft(design.right() + 1 - needed);
    }
    return design;
}

// A dialog's initial folder that no longer exists is dropped: the dialog then opens on the
// default folder.
void DropMissingInitialDir(TFileDialog& dialog) {
    if (!DirectoryExists(LocalPath(dialog.InitialDir))) {
        dialog.InitialDir.clear();
    }
}

// The image format is chosen by the dialog's type entry alone, never by the file's extension.
TImageFormat PictureFormat(const TFileDialog& dialog) {
    switch (dialog.FilterIndex()) {
    case BmpFilterIndex:
        return TImageFormat::Bmp;
    case PngFilterIndex:
        return TImageFormat::Png;
    default:
        return TImageFormat::Tga;
    }
}

QString DefaultPictureExt(const TFileDialog& dialog) {
    return QString::fromLatin1(ImageFormatExtension(PictureFormat(dialog)));
}

// The folder of the file last opened, kept across runs for the Open dialog.
const QString OpenFolderKey = QStringLiteral("OpenDialog/Folder");

} // namespace

TMainForm::TMainForm(QWidget* parent) : QWidget(parent) {
    CreateControls();
    FormCreate();
}

TMainForm::~TMainForm() {
    FormDestroy();
}

void TMainForm::CreateControls() {
    // "[*]" shows the modified mark while imports are unsaved, and nothing otherwise.
    setWindowTitle(QStringLiteral("Velvane (experimental)[*]"));
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));

    // The design is laid out on a client area of 632 x 446; the window starts at, and never
    // shrinks below, 640 x 480, and everything anchored grows with it.
    auto* windowLayout = new QVBoxLayout(this);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->setSpacing(0);

    MainSplitter = new QSplitter(Qt::Vertical, this);
    windowLayout->addWidget(MainSplitter);

    MainPanel = new TPanel(QSize(632, 317));
    MainSplitter->addWidget(MainPanel);

    FileSplitter = new QSplitter(Qt::Horizontal);
    MainPanel->Place(FileSplitter, QRect(0, 0, 632, 317), akAll);

    ViewPanel = new TPanel(QSize(288, 317));
    ViewImage = new TImage;
    ViewPanel->Place(ViewImage, QRect(9, 37, 271, 271), akAll);
    RectImage = new TImage;
    RectImage->SetTransparent(true);
    ViewPanel->Place(RectImage, QRect(9, 37, 271, 271), akAll);
    ImpoButton = NewButton(QStringLiteral("&Import"), QStringLiteral("Import image from file"));
    ViewPanel->Place(ImpoButton, WidenedForCaption(ImpoButton, QRect(115, 8, 80, 25)), akTopRight);
    ExpoButton = NewButton(QStringLiteral("&Export"), QStringLiteral("Export image to file"));
    ViewPanel->Place(ExpoButton, WidenedForCaption(ExpoButton, QRect(200, 8, 80, 25)), akTopRight);

    FilePanel = new TPanel(QSize(341, 317));
    TexsLabel = new QLabel(QStringLiteral("&Textures"));
    TexsLabel->setToolTip(QStringLiteral("Texture descriptions found in file"));
    TexsLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    FilePanel->Place(TexsLabel, QRect(8, 37, 153, 25), akLeft | akTop | akRight);
    // Exit is reached by Escape and Alt+X only; its button is never shown.
    ExitButton = new QPushButton(QStringLiteral("E&xit"));
    ExitButton->setFocusPolicy(Qt::NoFocus);
    FilePanel->Place(ExitButton, QRect(273, 14, 41, 13), akTopRight);
    ExitButton->hide();
    OpenEdit = new QLineEdit;
    OpenEdit->setReadOnly(true);
    OpenEdit->setFrame(false);
    OpenEdit->setFocusPolicy(Qt::ClickFocus);
    UseSurroundingColour(*OpenEdit, QPalette::Window);
    FilePanel->Place(OpenEdit, QRect(8, 8, 238, 25), akLeft | akTop | akRight);
    TexsTreeView = new TTreeView;
    TexsTreeView->setFrameShape(QFrame::NoFrame);
    TexsTreeView->setIndentation(19);
    FilePanel->Place(TexsTreeView, QRect(8, 66, 325, 243), akAll);
    TexsLabel->setBuddy(TexsTreeView);
    OpenButton =
        NewButton(QStringLiteral("&Open PBDF"), QStringLiteral("Open POD Binary Data File"));
    OpenButton->setDefault(true);
    FilePanel->Place(OpenButton, WidenedForCaption(OpenButton, QRect(253, 8, 80, 25)), akTopRight);
    DumpButton = NewButton(QStringLiteral("&Dump Stream"),
                           QStringLiteral("Dump (decrypted) content to file"));
    FilePanel->Place(DumpButton, WidenedForCaption(DumpButton, QRect(167, 37, 80, 25)), akTopRight);
    SaveButton = NewButton(QStringLiteral("&Save PBDF"), QString());
    FilePanel->Place(SaveButton, WidenedForCaption(SaveButton, QRect(253, 37, 80, 25)), akTopRight);

    FileSplitter->addWidget(FilePanel);
    FileSplitter->addWidget(ViewPanel);

    InfoMemo = new TMemo;
    InfoMemo->setFrameShape(QFrame::NoFrame);
    InfoMemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    InfoMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    UseSurroundingColour(*InfoMemo, QPalette::Button);
    MainSplitter->addWidget(InfoMemo);

    // The splitters resize live and keep each pane at least 95 pixels; the memo and the view
    // panel keep their size when the window grows.
    for (QSplitter* splitter : {MainSplitter, FileSplitter}) {
        splitter->setChildrenCollapsible(false);
        splitter->setHandleWidth(3);
        splitter->setOpaqueResize(true);
        splitter->setStretchFactor(0, 1);
        splitter->setStretchFactor(1, 0);
    }
    MainPanel->setMinimumHeight(SplitterMinSize);
    InfoMemo->setMinimumHeight(SplitterMinSize);
    FilePanel->setMinimumWidth(SplitterMinSize);
    ViewPanel->setMinimumWidth(SplitterMinSize);
    MainSplitter->setSizes({317, 126});
    FileSplitter->setSizes({341, 288});
    MainSplitter->resize(632, 446);

    setTabOrder(OpenButton, TexsTreeView);
    setTabOrder(TexsTreeView, DumpButton);
    setTabOrder(DumpButton, SaveButton);
    setTabOrder(SaveButton, ImpoButton);
    setTabOrder(ImpoButton, ExpoButton);
    setTabOrder(ExpoButton, InfoMemo);
    OpenButton->setFocus();

    // The dialogs, with no title, folder or file name of their own.
    constexpr TOpenOptions openOptions =
        ofFileMustExist | ofPathMustExist | ofEnableSizing | ofForceShowHidden;
    constexpr TOpenOptions saveOptions = ofOverwritePrompt | ofPathMustExist | ofNoReadOnlyReturn |
                                         ofEnableSizing | ofForceShowHidden;
    OpenDialog = std::make_unique<TOpenDialog>(this);
    OpenDialog->Options = openOptions;
    DumpDialog = std::make_unique<TSaveDialog>(this);
    DumpDialog->Filter = QStringLiteral("Dump File (*.dmp)|*.dmp");
    DumpDialog->SetDefaultExt(QStringLiteral("dmp"));
    DumpDialog->Options = saveOptions;
    SaveDialog = std::make_unique<TSaveDialog>(this);
    SaveDialog->Options = saveOptions;
    ImpoDialog = std::make_unique<TOpenPictureDialog>(this);
    ImpoDialog->Filter = PictureFilter();
    ImpoDialog->Options = openOptions;
    ExpoDialog = std::make_unique<TSavePictureDialog>(this);
    ExpoDialog->Filter = PictureFilter();
    // An exported file always carries its type's extension, so editors and the Import dialog's
    // type list recognise it.
    ExpoDialog->Options = (saveOptions & ~ofNoReadOnlyReturn) | ofAddTypeExtension;

    connect(OpenButton, &QPushButton::clicked, this, &TMainForm::OpenButtonClick);
    connect(DumpButton, &QPushButton::clicked, this, &TMainForm::DumpButtonClick);
    connect(SaveButton, &QPushButton::clicked, this, &TMainForm::SaveButtonClick);
    connect(ImpoButton, &QPushButton::clicked, this, &TMainForm::ImpoButtonClick);
    connect(ExpoButton, &QPushButton::clicked, this, &TMainForm::ExpoButtonClick);
    connect(ExitButton, &QPushButton::clicked, this, &TMainForm::ExitButtonClick);
    connect(TexsTreeView, &TTreeView::SelectedChanged, this, &TMainForm::TexsTreeViewChange);
    connect(ImpoDialog.get(), &TFileDialog::TypeChanged, this, &TMainForm::ImpoDialogTypeChange);
    connect(ExpoDialog.get(), &TFileDialog::TypeChanged, this, &TMainForm::ExpoDialogTypeChange);

    // Escape (the cancel button's key) and Alt+X click Exit from anywhere in the window.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_X)}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, ExitButton, &QPushButton::click);
    }

    CreateRoundTripCommands();
    CreateUndoCommands();

    setMinimumSize(640, 480);
    resize(640, 480);
}

void TMainForm::FormCreate() {
    PodStream = std::make_unique<TPodBdfStream>();
    Textures.clear();
    OpenEdit->setText(QString());
    const QString filter = QString::fromUtf8(BuildPodFilter());
    OpenDialog->Filter = filter;
    SaveDialog->Filter = filter;
    TexsTreeView->Clear();
    DumpButton->setEnabled(false);
    SaveButton->setEnabled(false);
    InfoMemo->Clear();
    ImpoButton->setEnabled(false);
    ExpoButton->setEnabled(false);
}

void TMainForm::FormDestroy() {
    PodStream.reset();
}

void TMainForm::ExitButtonClick() {
    Guarded([this] { close(); });
}

void TMainForm::OpenButtonClick() {
    Guarded([this] { OpenCommand(); });
}

void TMainForm::TexsTreeViewChange(QTreeWidgetItem* node) {
    Guarded([this, node] { SelectCommand(node); });
}

void TMainForm::ImpoButtonClick() {
    Guarded([this] { ImportCommand(); });
}

void TMainForm::ExpoButtonClick() {
    Guarded([this] { ExportCommand(); });
}

void TMainForm::DumpButtonClick() {
    Guarded([this] { DumpCommand(); });
}

void TMainForm::SaveButtonClick() {
    Guarded([this] { SaveCommand(); });
}

void TMainForm::ImpoDialogTypeChange() {
    Guarded([this] { ImpoDialog->SetDefaultExt(DefaultPictureExt(*ImpoDialog)); });
}

void TMainForm::ExpoDialogTypeChange() {
    Guarded([this] { ExpoDialog->SetDefaultExt(DefaultPictureExt(*ExpoDialog)); });
}

void TMainForm::ShowMessage(const QString& text) {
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

void TMainForm::Guarded(const std::function<void()>& command) {
    QString message;
    try {
        command();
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

void TMainForm::OpenCommand() {
    const QString lastFolder = QSettings().value(OpenFolderKey).toString();
    if (!lastFolder.isEmpty() && DirectoryExists(LocalPath(lastFolder))) {
        OpenDialog->InitialDir = lastFolder;
    }
    if (!OpenDialog->Execute()) {
        return;
    }
    LoadFile(OpenDialog->FileName);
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
    ExternalEditing->StopAll();
    editorRemaps_.clear();
    const QString name = FromLocal(ExtractFileName(file));
    const QString folder = FromLocal(ExtractFilePath(file));
    // Stored only when it changes: every store rewrites and flushes the settings file, which
    // would cost a repeated Open of the same folder more than its scan.
    QSettings settings;
    if (settings.value(OpenFolderKey).toString() != folder) {
        settings.setValue(OpenFolderKey, folder);
    }

    OpenEdit->setText(name);
    OpenEdit->setToolTip(fullName);
    OpenButton->setEnabled(false);
    bool treeUpdating = false;
    bool memoUpdating = false;
    TScopeExit closing([&] {
        if (treeUpdating) {
            TexsTreeView->EndUpdate();
        }
        if (memoUpdating) {
            InfoMemo->EndUpdate();
        }
        OpenButton->setEnabled(true);
    });
    DumpButton->setEnabled(false);
    DumpDialog->FileName = name + QStringLiteral(".dmp");
    DumpDialog->InitialDir = folder;
    SaveButton->setEnabled(false);
    SaveDialog->SetFilterIndex(OpenDialog->FilterIndex());
    SaveDialog->FileName = name;
    SaveDialog->InitialDir = folder;
    TexsTreeView->BeginUpdate();
    treeUpdating = true;
    TexsTreeView->Clear();
    InfoMemo->BeginUpdate();
    memoUpdating = true;
    InfoMemo->Clear();
    ImpoButton->setEnabled(false);
    ImpoDialog->InitialDir = folder;
    ExpoButton->setEnabled(false);
    ExpoDialog->InitialDir = folder;
    ViewImage->SetPicture(nullptr);
    RectImage->SetPicture(nullptr);
    PreviewZoom->ActualSize();
    PodStream->Reset();
    Textures.clear();
    UndoStack->clear();
    openedPath_.clear();

    const TFileStamp stamp = TFileStamp::Of(fullName);
    PodStream->LoadFromFile(file);
    openedPath_ = fullName;
    openedStamp_ = stamp;

    // Once loaded, the content may be dumped and perhaps saved, even if the rest fails.
    TScopeExit enabling([this] {
        SaveButton->setEnabled(CanSaveEncoded(*PodStream));
        DumpButton->setEnabled(true);
    });
    const std::string separator = QLocale::system().groupSeparator().toStdString();
    for (const std::string& line : FileReportStreamLines(*PodStream, separator)) {
        InfoMemo->Add(QString::fromUtf8(line));
    }
    const TPodFileInfo info = GetPodFileInfo(file);
    for (const std::string& line : FileReportKindLines(info)) {
        InfoMemo->Add(QString::fromUtf8(line));
    }
    // A file that does not look like its kind says so after the report; it opens as ever.
    if (const auto warning = KindMismatchWarning(ExtractFileName(file), *PodStream, info,
                                                 CheckFirstBlock(*PodStream, info))) {
        InfoMemo->Add(QString());
        InfoMemo->Add(QString::fromUtf8(*warning));
    }
    ScanTextures(PodStream->Memory(), PodStream->Size(), info.Typ, info.Ver, Textures);
    AddOverlapLine(name);

    // One node per texture, its rectangles under it; built whole, then inserted at once.
    QList<QTreeWidgetItem*> nodes;
    nodes.reserve(static_cast<qsizetype>(Textures.size()));
    try {
        for (size_t i = 0; i < Textures.size(); ++i) {
            const int data = static_cast<int>(i);
            QTreeWidgetItem* node =
                TTreeView::NewNode(name + QLatin1Char('.') + QString::number(data), data);
            nodes.append(node);
            for (const TPodTextureRect& rect : Textures[i].Rects) {
                TTreeView::NewNode(RectNameText(rect.NameText()), data, node);
            }
        }
    } catch (...) {
        qDeleteAll(nodes);
        throw;
    }
    TexsTreeView->addTopLevelItems(nodes);
}

void TMainForm::AddOverlapLine(const QString& name) {
    const std::vector<int64_t> partners = OverlappingTextures(Textures, PodStream->Size());
    QStringList sharing;
    for (size_t i = 0; i < partners.size(); ++i) {
        if (partners[i] >= 0) {
            sharing.append(name + QLatin1Char('.') + QString::number(i));
        }
    }
    if (sharing.isEmpty()) {
        return;
    }
    // At most a few names: a crafted file may have thousands.
    constexpr qsizetype kNamesShown = 8;
    QString names = QStringList(sharing.mid(0, kNamesShown)).join(QStringLiteral(", "));
    if (sharing.size() > kNamesShown) {
        names += QStringLiteral(", ...");
    }
    InfoMemo->Add(QString());
    InfoMemo->Add(QString::number(sharing.size()) +
                  QStringLiteral(" textures share bytes with another (%1): an import into one "
                                 "would change the other, and is refused")
                      .arg(names));
}

void TMainForm::SelectCommand(QTreeWidgetItem* node) {
    InfoMemo->Clear();
    ViewImage->SetPicture(nullptr);
    RectImage->SetPicture(nullptr);
    if (node == nullptr) {
        return;
    }
    const int index = TTreeView::NodeData(node);
    if (index < 0 || static_cast<size_t>(index) >= Textures.size()) {
        return;
    }
    TMemoryStream palette;
    TMemoryStream pixels;
    InfoMemo->BeginUpdate();
    ImpoButton->setEnabled(false);
    ExpoButton->setEnabled(false);
    TScopeExit endBatch([this] { InfoMemo->EndUpdate(); });

    InfoMemo->Clear();
    InfoMemo->Add(QString());
    const TPodTexture& texture = Textures[static_cast<size_t>(index)];
    const TPodTextureRect* rect = nullptr;
    if (QTreeWidgetItem* parent = node->parent()) {
        rect = &texture.Rects.at(static_cast<size_t>(parent->indexOfChild(node)));
        InfoMemo->Add(QStringLiteral("  Name  : '") + RectNameText(rect->NameText()) +
                      QLatin1Char('\''));
        InfoMemo->Add(HexLine("  Left  : ", rect->Left));
        InfoMemo->Add(HexLine("  Top   : ", rect->Top));
        InfoMemo->Add(HexLine("  Right : ", rect->Right));
        InfoMemo->Add(HexLine("  Bottom: ", rect->Bottom));
    } else {
        InfoMemo->Add(HexLine("  Width  : ", static_cast<uint32_t>(texture.Width)));
        InfoMemo->Add(HexLine("  Height : ", static_cast<uint32_t>(texture.Height)));
        InfoMemo->Add(HexLine("  PalData: ", static_cast<uint32_t>(texture.PalData)));
        InfoMemo->Add(HexLine("  PixData: ", static_cast<uint32_t>(texture.PixData)));
        InfoMemo->Add(QStringLiteral("  Count  : ") +
                      QString::number(static_cast<qulonglong>(texture.Rects.size())));
    }

    ReadTextureBytes(*PodStream, texture, pixels, palette);
    ViewImage->SetPicture(texture.IsPaletted()
                              ? Pal8ToDib(pixels, palette, texture.Width, texture.Height)
                              : Rgb565ToDib(pixels, texture.Width, texture.Height));
    if (rect != nullptr) {
        ShowOutline(texture, *rect);
    }
    PreviewZoom->PictureChanged();
    ImpoButton->setEnabled(true);
    ExpoButton->setEnabled(true);
}

void TMainForm::ShowOutline(const TPodTexture& texture, const TPodTextureRect& rect) {
    // Palette: entry 0 (the background, drawn transparent) black, entry 1 pure red.
    TMemoryStream palette;
    palette.SetSize(imaging::PaletteBytes);
    palette.Memory()[3] = 255;
    TMemoryStream mask;
    mask.SetSize(texture.Width * texture.Height);
    uint8_t* bits = mask.Memory();

    // Edges map from the 256 x 256 space to pixels with 32-bit products; whatever lands
    // outside the texture is clipped, so the mask is never written out of bounds.
    const auto width = static_cast<uint32_t>(texture.Width);
    const auto height = static_cast<uint32_t>(texture.Height);
    const uint32_t left = (width * rect.Left) >> 8;
    const uint32_t top = (height * rect.Top) >> 8;
    const uint32_t right = (width * rect.Right) >> 8;
    const uint32_t bottom = (height * rect.Bottom) >> 8;
    auto plot = [&](uint32_t column, uint32_t row) {
        if (column < width && row < height) {
            bits[row * width + column] = 1;
        }
    };
    auto rowLine = [&](uint32_t row) {
        for (uint32_t column = left; column <= right && column < width && row < height; ++column) {
            plot(column, row);
        }
    };
    rowLine(top);
    for (uint32_t row = top; row <= bottom && row < height; ++row) {
        plot(left, row);
        plot(right, row);
    }
    rowLine(bottom);
    RectImage->SetPicture(Pal8ToDib(mask, palette, texture.Width, texture.Height));
}

QTreeWidgetItem* TMainForm::SelectedTexture(int& textureIndex) const {
    QTreeWidgetItem* node = TexsTreeView->Selected();
    if (node == nullptr) {
        return nullptr;
    }
    while (node->parent() != nullptr) {
        node = node->parent();
    }
    const int index = TTreeView::NodeData(node);
    if (index < 0 || static_cast<size_t>(index) >= Textures.size()) {
        return nullptr;
    }
    textureIndex = index;
    return node;
}

QTreeWidgetItem* TMainForm::ChooseFileForSelectedTexture(TFileDialog& dialog, int& textureIndex) {
    int index = 0;
    QTreeWidgetItem* node = SelectedTexture(index);
    if (node == nullptr) {
        return nullptr;
    }
    DropMissingInitialDir(dialog);
    dialog.FileName = node->text(0);
    dialog.SetDefaultExt(DefaultPictureExt(dialog));
    if (!dialog.Execute()) {
        return nullptr;
    }
    textureIndex = index;
    return node;
}

void TMainForm::ExportCommand() {
    int index = 0;
    if (ChooseFileForSelectedTexture(*ExpoDialog, index) == nullptr) {
        return;
    }
    TMemoryStream file;
    ExportTexture(*PodStream, Textures[static_cast<size_t>(index)], PictureFormat(*ExpoDialog),
                  file);
    RefuseWritingOverInput(LocalPath(ExpoDialog->FileName), LocalPath(openedPath_));
    file.SaveToFile(LocalPath(ExpoDialog->FileName));
}

void TMainForm::ImportCommand() {
    int index = 0;
    QTreeWidgetItem* node = ChooseFileForSelectedTexture(*ImpoDialog, index);
    if (node == nullptr) {
        return;
    }
    TMemoryStream file;
    imaging::LoadImageFile(LocalPath(ImpoDialog->FileName), file);
    // A remap the user declines ends the command as a refusal does.
    const bool imported = ImportIntoTexture(
        index, PictureFormat(*ImpoDialog), file,
        [this, index](const std::string& refusal) {
            return AskRemapMethod(index, QString::fromStdString(refusal));
        },
        false);
    if (imported) {
        // Show the texture again (its node, whatever node was selected); the tree keeps its
        // selection.
        TexsTreeViewChange(node);
    }
}

bool TMainForm::ImportIntoTexture(int index, TImageFormat format, TStream& image,
                                  const TRemapChoice::TAsk& chooseRemap, bool showChange) {
    const TPodTexture& texture = Textures[static_cast<size_t>(index)];
    // A refused image ends the command here, as does a remap the user declines.
    std::optional<TTextureBytes> after =
        ReadTextureImport(*PodStream, texture, format, image, TRemapChoice::Asking(chooseRemap));
    if (!after) {
        return false;
    }
    // Converted bytes of the wrong size change nothing.
    if (!FitsTexture(texture, *after)) {
        ShowMessage(QStringLiteral("Internal error"));
        return true;
    }
    TTextureBytes before = ReadTextureBytes(*PodStream, texture);
    if (*after == before) {
        return true;
    }
    RefuseImportThroughAnother(Textures, static_cast<size_t>(index), PodStream->Size());
    // The step writes the new bytes, once, as it is pushed (its first redo), and shows them
    // unless the caller shows the texture itself.
    const bool wasShowing = showChanges_;
    showChanges_ = showChange;
    TScopeExit restore([this, wasShowing] { showChanges_ = wasShowing; });
    UndoStack->push(new TTextureChange(
        QStringLiteral("Import ") + TextureName(index), index, std::move(before), std::move(*after),
        [this](int texture, const TTextureBytes& bytes) { WriteTextureChange(texture, bytes); }));
    return true;
}

void TMainForm::DumpCommand() {
    DropMissingInitialDir(*DumpDialog);
    if (!DumpDialog->Execute()) {
        return;
    }
    RefuseWritingOverInput(LocalPath(DumpDialog->FileName), LocalPath(openedPath_));
    PodStream->SaveContentToFile(LocalPath(DumpDialog->FileName));
}

bool TMainForm::SaveCommand() {
    DropMissingInitialDir(*SaveDialog);
    if (!SaveDialog->Execute()) {
        return false;
    }
    const QString target = SaveDialog->FileName;
    // Someone else's change to the opened file would be lost without a word.
    const bool overOpened = IsOpenedFile(target);
    if (overOpened && TFileStamp::Of(target) != openedStamp_) {
        const QString name = QFileInfo(target).fileName();
        const bool replace = OnAskReplaceChangedFile ? OnAskReplaceChangedFile(name)
                                                     : AskReplaceChangedFile(this, name);
        if (!replace) {
            return false;
        }
    }
    SaveWithBackup(*PodStream, LocalPath(target));
    if (overOpened) {
        openedStamp_ = TFileStamp::Of(target);
    }
    UndoStack->setClean();
    return true;
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
    // Enter that no focused button took runs the default button, Open.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (OpenButton->isEnabled()) {
            OpenButton->click();
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TMainForm::showEvent(QShowEvent* event) {
    if (!centred_ && !event->spontaneous()) {
        centred_ = true;
        if (const QScreen* screen = this->screen()) {
            const QRect area = screen->availableGeometry();
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
    }
    QWidget::showEvent(event);
}

// TMainForm's commands beyond the design, for the modder's round trip: the texture's menu and
// Edit Externally with the import of each save, the question before unsaved changes are lost
// (closing, opening another file), opening a file named on the command line or dropped on the
// window, and the keys and the zoom that go with them.

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QUndoStack>

#include "platform/MemoryStream.h"
#include "textures/TextureImages.h"
#include "ui/EditorLauncher.h"
#include "ui/ExternalEditing.h"
#include "ui/ImageControl.h"
#include "ui/PreviewZoom.h"
#include "ui/TreeView.h"
#include "ui/VelvaneMain.h"

namespace {

// Edit Externally hands textures to editors as PNG, which every image editor reads and writes.
constexpr TImageFormat EditFormat = TImageFormat::Png;
const QString EditExtension = QStringLiteral(".png");

// The local file a drag carries, or empty.
QString DroppedFile(const QMimeData* data) {
    if (data == nullptr) {
        return {};
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            return url.toLocalFile();
        }
    }
    return {};
}

} // namespace

void TMainForm::CreateRoundTripCommands() {
    TextureMenu = new QMenu(this);
    ExportAction =
        TextureMenu->addAction(QStringLiteral("&Export..."), this, &TMainForm::ExpoButtonClick);
    ImportAction =
        TextureMenu->addAction(QStringLiteral("&Import..."), this, &TMainForm::ImpoButtonClick);
    EditExternallyAction = TextureMenu->addAction(QStringLiteral("Edit E&xternally"), this,
                                                  &TMainForm::EditExternallyClick);
    // Shown in the menu; the window's own shortcut below runs it from anywhere.
    EditExternallyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    EditExternallyAction->setShortcutContext(Qt::WidgetShortcut);
    TextureMenu->addSeparator();
    EditorSettingAction = TextureMenu->addAction(QStringLiteral("External E&ditor..."), this,
                                                 &TMainForm::EditorSettingClick);
    TexsTreeView->setContextMenuPolicy(Qt::DefaultContextMenu);
    connect(TexsTreeView, &TTreeView::NodeMenuRequested, this, &TMainForm::TexsTreeViewMenu);

    ExternalEditing = new TExternalEditing(this);
    connect(ExternalEditing, &TExternalEditing::Saved, this, &TMainForm::ExternalFileSaved);
    connect(ExternalEditing, &TExternalEditing::Refused, this,
            [this](int, const QString& reason) { ShowErrorBox(reason); });

    PreviewZoom = new TPreviewZoom(*ViewImage, *RectImage, this);
    // A new file or another node starts at 1:1; Import showing the texture again keeps the zoom.
    connect(TexsTreeView, &TTreeView::SelectedChanged, PreviewZoom, &TPreviewZoom::ActualSize);

    auto bind = [this](const QKeySequence& keys, auto target, auto slot) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, target, slot);
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_O), OpenButton, &QPushButton::click);
    bind(QKeySequence(Qt::CTRL | Qt::Key_S), SaveButton, &QPushButton::click);
    bind(QKeySequence(Qt::CTRL | Qt::Key_E), this, &TMainForm::EditExternallyClick);
    for (const QKeySequence& keys :
         {QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal)}) {
        bind(keys, PreviewZoom, &TPreviewZoom::ZoomIn);
    }
    bind(QKeySequence(QKeySequence::ZoomOut), PreviewZoom, &TPreviewZoom::ZoomOut);
    bind(QKeySequence(Qt::CTRL | Qt::Key_0), PreviewZoom, &TPreviewZoom::ActualSize);

    setAcceptDrops(true);
}

void TMainForm::OpenFile(const QString& path) {
    Guarded([this, &path] {
        const QString fullName = QFileInfo(path).absoluteFilePath();
        OpenDialog->FileName = fullName;
        LoadFile(fullName);
    });
}

bool TMainForm::IsOpenedFile(const QString& target) const {
    if (openedPath_.isEmpty()) {
        return false;
    }
    const QString canonical = QFileInfo(target).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(openedPath_).canonicalFilePath();
}

bool TMainForm::MayDiscardContent() {
    // A save the editor has just made counts among the changes.
    ExternalEditing->CheckNow();
    if (UndoStack->isClean()) {
        return true;
    }
    const QString name = OpenEdit->text();
    const bool canSave = SaveButton->isEnabled();
    TSaveChangesAnswer answer =
        OnAskSaveChanges ? OnAskSaveChanges(name, canSave) : AskSaveChanges(this, name, canSave);
    if (answer == TSaveChangesAnswer::Save && !canSave) {
        answer = TSaveChangesAnswer::Cancel;
    }
    switch (answer) {
    case TSaveChangesAnswer::Discard:
        return true;
    case TSaveChangesAnswer::Save: {
        bool saved = false;
        Guarded([this, &saved] { saved = SaveCommand(); });
        return saved;
    }
    case TSaveChangesAnswer::Cancel:
        break;
    }
    return false;
}

void TMainForm::TexsTreeViewMenu(QTreeWidgetItem* node, const QPoint& globalPos) {
    if (node == nullptr) {
        return;
    }
    // The menu acts on the node it was opened on, shown as the selection.
    if (TexsTreeView->Selected() != node) {
        TexsTreeView->setCurrentItem(node);
    }
    const bool shown = ExpoButton->isEnabled();
    ExportAction->setEnabled(shown);
    ImportAction->setEnabled(ImpoButton->isEnabled());
    EditExternallyAction->setEnabled(shown);
    TextureMenu->popup(globalPos);
}

void TMainForm::EditExternallyClick() {
    Guarded([this] { EditExternallyCommand(); });
}

void TMainForm::EditExternallyCommand() {
    int index = 0;
    QTreeWidgetItem* node = SelectedTexture(index);
    // As Export: only a texture whose preview was shown.
    if (node == nullptr || !ExpoButton->isEnabled()) {
        return;
    }
    TMemoryStream image;
    ExportTexture(*PodStream, Textures[static_cast<size_t>(index)], EditFormat, image);
    const bool wasEditing = ExternalEditing->IsEditing(index);
    if (!wasEditing) {
        // A new session asks again how a true-colour save comes in.
        editorRemaps_.erase(index);
    }
    const QString path = ExternalEditing->Begin(
        index, node->text(0) + EditExtension,
        QByteArray(reinterpret_cast<const char*>(image.Memory()), image.Size()));
    const QString failure = OnLaunchEditor ? OnLaunchEditor(path) : LaunchEditor(path);
    if (!failure.isEmpty()) {
        if (!wasEditing) {
            ExternalEditing->End(index);
        }
        ShowErrorBox(failure);
    }
}

void TMainForm::EditorSettingClick() {
    Guarded([this] {
        const QString current = EditorCommand();
        const std::optional<QString> chosen =
            OnAskEditorCommand ? OnAskEditorCommand(current) : AskEditorCommand(this, current);
        if (chosen) {
            SetEditorCommand(*chosen);
        }
    });
}

void TMainForm::ExternalFileSaved(int texture, const QByteArray& content) {
    Guarded([this, texture, &content] {
        if (texture < 0 || static_cast<size_t>(texture) >= Textures.size()) {
            return;
        }
        TMemoryStream image;
        image.WriteBuffer(content.constData(), static_cast<int32_t>(content.size()));
        image.SetPosition(0);
        ImportIntoTexture(
            texture, EditFormat, image,
            [this, texture](const std::string& refusal) {
                return EditorRemapMethod(texture, QString::fromStdString(refusal));
            },
            true);
    });
}

void TMainForm::RefreshShownTexture(int index) {
    QTreeWidgetItem* node = TexsTreeView->Selected();
    int shownIndex = 0;
    if (node == nullptr || SelectedTexture(shownIndex) == nullptr) {
        return;
    }
    const TPodTexture& shown = Textures[static_cast<size_t>(shownIndex)];
    const TPodTexture& changed = Textures[static_cast<size_t>(index)];
    const bool sharedPalette =
        shown.IsPaletted() && changed.IsPaletted() && shown.PalData == changed.PalData;
    if (shownIndex == index || sharedPalette) {
        TexsTreeViewChange(node);
    }
}

void TMainForm::closeEvent(QCloseEvent* event) {
    bool mayClose = false;
    Guarded([this, &mayClose] { mayClose = MayDiscardContent(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    ExternalEditing->StopAll();
    event->accept();
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void TMainForm::dropEvent(QDropEvent* event) {
    const QString file = DroppedFile(event->mimeData());
    if (file.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    // Opened once the drop has ended: the drag's source is not kept waiting on a question.
    QMetaObject::invokeMethod(
        this, [this, file] { OpenFile(file); }, Qt::QueuedConnection);
}

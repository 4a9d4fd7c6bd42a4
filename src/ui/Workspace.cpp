/*
 * Runs the window's folder commands: it hands a folder to a background indexer, shows the result
 * in the gallery and opens or compares the textures picked there or in the tree. OpenFolder
 * empties the gallery's model and starts the indexer, whose signals bring the rest: first the
 * index, then its comparison with stock, or a failure. Both results live in the gallery's model,
 * and the tree's marks and the compare commands look them up there by the path of the open file.
 * The index's summary is kept so that the comparison's outcome can be added to it. Commands report
 * errors by throwing, and a wrapper made in the constructor turns that into an error box.
 */
#include "ui/Workspace.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QSettings>
#include <QSplitter>

#include <exception>

#include "platform/StreamErrors.h"
#include "ui/CompareView.h"
#include "ui/FolderIndexer.h"
#include "ui/GalleryModel.h"
#include "ui/GalleryView.h"
#include "ui/LocalPath.h"
#include "ui/Memo.h"
#include "ui/Panel.h"
#include "ui/PodDocument.h"
#include "ui/StatusLine.h"
#include "ui/TreeView.h"
#include "ui/VelvaneMain.h"

namespace {

// The stock folder, kept across runs.
const QString StockFolderKey = QStringLiteral("Workspace/StockFolder");
// The game folder last opened, for the folder dialog.
const QString GameFolderKey = QStringLiteral("Workspace/Folder");

// The texture index of the tree's selected node (a rectangle's is its texture's), or -1.
int SelectedTextureOf(const TTreeView& tree) {
    const QModelIndex node = TTreeView::TextureNodeOf(tree.Selected());
    return node.isValid() ? TTreeView::NodeData(node) : -1;
}

} // namespace

// The form owns this object and the actions, and this object owns the indexer. The gallery is made
// without a parent and gets one when the form's splitter takes it in.
TWorkspace::TWorkspace(TMainForm& form)
    : QObject(&form), Gallery(new TGalleryView), Indexer(new TFolderIndexer(this)), form_(form) {
    OpenFolderAction = new QAction(QStringLiteral("Open &Folder..."), &form);
    OpenFolderAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    StockFolderAction = new QAction(QStringLiteral("S&tock Folder..."), &form);
    GalleryAction = new QAction(QStringLiteral("&Gallery"), &form);
    GalleryAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+G")));
    GalleryAction->setCheckable(true);
    // There is nothing to show until OpenFolder has been given a folder, which enables this.
    GalleryAction->setEnabled(false);
    CompareAction = new QAction(QStringLiteral("Compare with Stock"), &form);
    CompareAction->setEnabled(false);
    // A shortcut works only while its action belongs to a widget, so these are added to the window
    // itself.
    for (QAction* action : {OpenFolderAction, StockFolderAction, GalleryAction}) {
        action->setShortcutContext(Qt::WindowShortcut);
        form.addAction(action);
    }
    form.TextureMenu->addSeparator();
    form.TextureMenu->addAction(CompareAction);

    // The gallery takes the place of the file view and its report while it is shown; it comes
    // last in their splitter, so the splitter's handle between those two stays its first.
    form.MainSplitter->addWidget(Gallery);
    // Keeps the splitter's handle from being dragged until the gallery has no size left.
    form.MainSplitter->setCollapsible(form.MainSplitter->indexOf(Gallery), false);
    Gallery->hide();

    // Qt does not support exceptions leaving a slot, so commands that may throw run through this.
    // Each connection holds its own copy, while the command passed in is used only during the call
    // and may therefore capture by reference.
    const auto guarded = [this](const std::function<void()>& command) {
        try {
            command();
        } catch (const std::exception& e) {
            form_.ShowErrorBox(QString::fromUtf8(e.what()));
        }
    };
    connect(OpenFolderAction, &QAction::triggered, this,
            [this, guarded] { guarded([this] { OpenFolderClick(); }); });
    connect(StockFolderAction, &QAction::triggered, this,
            [this, guarded] { guarded([this] { StockFolderClick(); }); });
    // ShowGallery depends on this connection: it sets the action's check mark and does its work
    // when toggled calls it back.
    connect(GalleryAction, &QAction::toggled, this, &TWorkspace::ShowGallery);
    connect(CompareAction, &QAction::triggered, this,
            [this, guarded] { guarded([this] { CompareSelectedNode(); }); });
    connect(Gallery, &TGalleryView::OpenTexture, this,
            [this, guarded](const QString& path, int texture) {
                guarded([&] { OpenTexture(path, texture); });
            });
    connect(Gallery, &TGalleryView::CompareTexture, this,
            [this, guarded](int row) { guarded([&] { CompareRow(row); }); });
    // A cancelled run still ends with a result, flagged Cancelled and holding what was done until
    // then; the handlers below put that in their text.
    connect(Gallery, &TGalleryView::CancelRequested, Indexer, &TFolderIndexer::Cancel);

    connect(Indexer, &TFolderIndexer::Progress, this,
            [this](const QString& text, qint64 done, qint64 total) {
                Gallery->ShowProgress(text, done, total);
                form_.StatusBar->showMessage(text);
            });
    connect(Indexer, &TFolderIndexer::Indexed, this, &TWorkspace::Indexed);
    connect(Indexer, &TFolderIndexer::Compared, this,
            [this](std::shared_ptr<const TStockComparisons> comparisons) {
                // The model must have the comparisons first, because MarkChangedNodes reads them
                // from there.
                Gallery->Model->SetComparisons(comparisons);
                MarkChangedNodes();
                size_t changed = 0;
                QStringList unreadable;
                // A pair that could not be read has an empty diff: it adds nothing to the changed
                // textures but still counts as a file with a stock version. With 2, 0 and 5
                // differences in three files, the text says 7 changed and 3 files.
                for (const TStockComparison& file : comparisons->Files) {
                    changed += file.Diff.Differences.size();
                    if (!file.Error.empty()) {
                        unreadable << QString::fromStdString(file.Error);
                    }
                }
                // Built from the index's summary each time, so comparing again after a change of
                // stock folder replaces the earlier result in the text.
                QString text =
                    summary_ +
                    (comparisons->Cancelled
                         ? QStringLiteral("; comparison with stock cancelled")
                         : QStringLiteral("; %1 changed against stock (files with a stock "
                                          "version: %2)")
                               .arg(changed)
                               .arg(comparisons->Files.size()));
                // A pair that could not be compared is told, not passed over as unchanged.
                if (!unreadable.isEmpty()) {
                    text += QStringLiteral("; %1 could not be compared").arg(unreadable.size());
                    outcomeHasReasons_ = true;
                    const QString tip = Gallery->ProgressLabel->toolTip();
                    Gallery->ProgressLabel->setToolTip(
                        (tip.isEmpty() ? QString() : tip + QLatin1Char('\n')) +
                        unreadable.join(QLatin1Char('\n')));
                }
                ShowOutcome(text);
            });
    connect(Indexer, &TFolderIndexer::Failed, this, [this](const QString& message) {
        // Goes straight to the gallery's line, since this object's ShowOutcome could add a pointer
        // to reasons in the tip, left over from an earlier run.
        Gallery->ShowOutcome(message);
        form_.StatusBar->clearMessage();
        form_.ShowErrorBox(message);
    });
    // A file opened in the file view shows its changed textures marked, when it is one of the
    // folder's; the tree's selection decides whether it can be compared.
    connect(form.Document, &TPodDocument::Opened, this, &TWorkspace::MarkChangedNodes);
    connect(form.TexsTreeView, &TTreeView::SelectedChanged, this, [this] {
        CompareAction->setEnabled(DifferenceOfNode(SelectedTextureOf(*form_.TexsTreeView)) >= 0);
    });
}

TWorkspace::~TWorkspace() = default;

// QSettings finds its store by the organization and application names, which main sets before it
// makes the window. A key not yet written reads as an empty string.
QString TWorkspace::StockFolder() {
    return QSettings().value(StockFolderKey).toString();
}

// A set hook replaces the dialog. No value means cancelled, while an empty string is an answer;
// only a hook can give one, as the dialog's empty result is turned into no value.
std::optional<QString>
TWorkspace::AskFolder(const QString& title, const QString& current,
                      const std::function<std::optional<QString>(const QString&)>& hook) {
    if (hook) {
        return hook(current);
    }
    const QString chosen = QFileDialog::getExistingDirectory(&form_, title, current);
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return chosen;
}

void TWorkspace::OpenFolderClick() {
    // The dialog starts at the folder shown, or at the one saved by an earlier run when none has
    // been opened yet.
    const QString last = folder_.isEmpty() ? QSettings().value(GameFolderKey).toString() : folder_;
    if (const auto folder = AskFolder(QStringLiteral("Open Folder"), last, OnAskFolder)) {
        OpenFolder(*folder);
    }
}

void TWorkspace::StockFolderClick() {
    const auto folder = AskFolder(QStringLiteral("Stock Folder (the game as shipped)"),
                                  StockFolder(), OnAskStockFolder);
    if (!folder) {
        return;
    }
    // An empty answer stays empty and skips the check below, which clears the stock folder. Any
    // other is made absolute, so that the saved setting does not depend on the directory a later
    // run starts in.
    const QString chosen = folder->isEmpty() ? QString() : QFileInfo(*folder).absoluteFilePath();
    if (!chosen.isEmpty() && !QFileInfo(chosen).isDir()) {
        throw EStreamError::NamingFile("Cannot use " + LocalPath(chosen) +
                                           " as the stock folder: not a folder",
                                       LocalPath(chosen));
    }
    QSettings().setValue(StockFolderKey, chosen);
    // The folder shown is compared again, against the new stock.
    if (const auto& index = Gallery->Model->Index(); index && !Indexer->IsRunning()) {
        // The index is used as it is and only the comparison runs again; its result arrives
        // through the Compared signal.
        Indexer->Compare(index, chosen);
    }
}

// The folder is checked before anything changes, so a bad path leaves the present folder, the
// saved setting and the gallery as they were.
void TWorkspace::OpenFolder(const QString& folder) {
    const QString full = QFileInfo(folder).absoluteFilePath();
    if (!QFileInfo(full).isDir()) {
        throw EStreamError::NamingFile("Cannot open folder " + LocalPath(full) + ": not a folder",
                                       LocalPath(full));
    }
    folder_ = full;
    QSettings settings;
    if (settings.value(GameFolderKey).toString() != full) {
        settings.setValue(GameFolderKey, full);
    }
    // Takes the former folder's textures out of the gallery while the new one is being read.
    Gallery->Model->SetIndex(nullptr);
    Gallery->ShowProgress(QStringLiteral("Listing %1...").arg(full), 0, 0);
    GalleryAction->setEnabled(true);
    ShowGallery(true);
    Indexer->Start(full, StockFolder());
}

void TWorkspace::Indexed(std::shared_ptr<const TFolderIndex> index) {
    Gallery->Model->SetIndex(index);
    const size_t failed = index->FailedCount();
    QString text =
        QStringLiteral("%1 files, %2 textures").arg(index->Files.size()).arg(index->TextureCount());
    // The files that could not be read, and why, in the outcome's tool tip.
    QStringList problems;
    // Files that loaded with a warning are listed too, so the tip can have more lines than the
    // number of failures in the text. An error is shown in preference to a warning.
    for (const TIndexedFile& file : index->Files) {
        if (file.Failed() || !file.Warning.empty()) {
            problems << FromLocal(file.RelativePath) + QStringLiteral(": ") +
                            QString::fromStdString(file.Failed() ? file.Error : file.Warning);
        }
    }
    // Set even when there are no problems, which removes the tip of the folder before.
    Gallery->ProgressLabel->setToolTip(problems.join(QLatin1Char('\n')));
    if (failed > 0) {
        text += QStringLiteral(", %1 could not be read").arg(failed);
    }
    if (index->Cancelled) {
        text = QStringLiteral("Indexing cancelled: ") + text;
    }
    // Kept with its additions, such as "100 files, 3000 textures, 2 could not be read", for the
    // comparison's outcome to start with.
    summary_ = text;
    outcomeHasReasons_ = failed > 0;
    ShowOutcome(text);
}

void TWorkspace::ShowOutcome(const QString& text) {
    // The gallery's line keeps the reasons in its tip and says so; the status bar has no tip.
    Gallery->ShowOutcome(
        outcomeHasReasons_ ? text + QStringLiteral(" (their reasons in this line's tip)") : text);
    form_.StatusBar->showMessage(text, TStatusLine::ConfirmationMilliseconds);
}

// The action's check mark is the state, and the widgets follow it. When OpenFolder asks for true
// on an unchecked action, setChecked emits toggled, which calls this again with the two now equal;
// that inner call does the showing and the outer one returns. A click on the action arrives with
// them already equal.
void TWorkspace::ShowGallery(bool shown) {
    if (GalleryAction->isChecked() != shown) {
        GalleryAction->setChecked(shown); // comes back here through toggled
        return;
    }
    // The file's report below (its row, with the palette beside it) goes with the file view:
    // the gallery takes the whole area of their splitter.
    Gallery->setVisible(shown);
    form_.MainPanel->setVisible(!shown);
    form_.InfoMemo->parentWidget()->setVisible(!shown);
    if (shown) {
        Gallery->List->setFocus();
    }
}

void TWorkspace::OpenTexture(const QString& path, int texture) {
    form_.OpenFile(path);
    // Whether the file opened is read from the document. Comparing as QFileInfo lets two spellings
    // of one path, such as relative and absolute, match.
    if (QFileInfo(form_.Document->Path()) != QFileInfo(path) || !form_.Document->IsScanned()) {
        return; // not opened (kept unsaved changes, or could not be read): the gallery stays
    }
    ShowGallery(false);
    // If the tree has no node for this texture, the file view is still shown and no node is
    // selected here.
    if (const QModelIndex node = form_.TexsTreeView->Node(texture); node.isValid()) {
        form_.TexsTreeView->Select(node);
        form_.TexsTreeView->scrollTo(node);
        form_.TexsTreeView->setFocus();
    }
}

TCompareView* TWorkspace::CompareRow(int row) {
    // Serves only to tell whether the row changed; the view is given the two paths and the
    // texture's number instead.
    const TTextureDiff* difference = Gallery->Model->Difference(row);
    if (difference == nullptr) {
        return nullptr;
    }
    const QModelIndex index = Gallery->Model->index(row);
    return ShowCompareView(index.data(TGalleryModel::StockPathRole).toString(),
                           index.data(TGalleryModel::PathRole).toString(),
                           index.data(TGalleryModel::TextureRole).toInt());
}

TCompareView* TWorkspace::ShowCompareView(const QString& stockPath, const QString& currentPath,
                                          int texture) {
    auto* view = new TCompareView(stockPath, currentPath, texture, &form_);
    // Closing the view deletes it, so the returned pointer is good only until then. The QPointer
    // kept in the list turns null at that point but stays listed, so readers must check each
    // entry.
    view->setAttribute(Qt::WA_DeleteOnClose);
    CompareViews.append(view);
    view->show();
    return view;
}

// Returns a position among the comparisons, not in the index. Comparisons exist only for files
// with a stock version, and File leads from one back to the index it was made from: if only the
// third indexed file has a stock version, its File is 2 and this returns 0.
int TWorkspace::OpenFileComparison() const {
    const auto& index = Gallery->Model->Index();
    const auto& comparisons = Gallery->Model->Comparisons();
    if (!index || !comparisons || !form_.Document->IsScanned()) {
        return -1;
    }
    const QFileInfo open(form_.Document->Path());
    for (size_t c = 0; c < comparisons->Files.size(); ++c) {
        const TIndexedFile& file = index->Files[comparisons->Files[c].File];
        if (QFileInfo(FromLocal(file.Path)) == open) {
            return static_cast<int>(c);
        }
    }
    return -1;
}

// Returns a position in the file's list of differences, which holds changed textures only. If
// their Index values are 4, 9 and 12, texture 9 gives 1 and texture 5 gives -1.
int TWorkspace::DifferenceOfNode(int texture) const {
    const int c = OpenFileComparison();
    // A negative texture must stop here, since the cast to size_t below would make it a huge
    // number.
    if (c < 0 || texture < 0) {
        return -1;
    }
    const auto& differences =
        Gallery->Model->Comparisons()->Files[static_cast<size_t>(c)].Diff.Differences;
    for (size_t d = 0; d < differences.size(); ++d) {
        if (differences[d].Index == static_cast<size_t>(texture)) {
            return static_cast<int>(d);
        }
    }
    return -1;
}

void TWorkspace::MarkChangedNodes() {
    TTreeView& tree = *form_.TexsTreeView;
    for (int i = 0; i < tree.NodeCount(); ++i) {
        // Set either way for each node, so marks that no longer hold are taken off as well.
        tree.MarkChangedAgainstStock(i, DifferenceOfNode(i) >= 0);
    }
}

void TWorkspace::CompareSelectedNode() {
    const int texture = SelectedTextureOf(*form_.TexsTreeView);
    const int c = OpenFileComparison();
    // Checked again here because the action was enabled at the last change of selection, and the
    // comparisons may have been replaced since.
    if (c < 0 || DifferenceOfNode(texture) < 0) {
        return;
    }
    const TStockComparison& comparison =
        Gallery->Model->Comparisons()->Files[static_cast<size_t>(c)];
    ShowCompareView(FromLocal(comparison.StockPath), form_.Document->Path(), texture);
}

#pragma once
// TWorkspace: the window's folder commands. Open Folder (and `velvane DIR`) indexes a game
// folder in the background, then compares it with stock, and shows its textures in the
// gallery (TGalleryView), which takes the place of the file view's panel while shown; the
// Gallery action switches between the two. A double-click in the gallery opens the file at
// that texture in the file view; Compare with Stock shows a changed texture beside its stock
// version (TCompareView). Stock Folder names, once for all runs, the folder holding the game
// as shipped; without one, a file's stock version is its NAME.bak.
//
// The folder questions can be answered by tests (OnAskFolder, OnAskStockFolder), and the
// compare views opened are kept (CompareViews) so tests can read them.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class TCompareView;
class TFolderIndexer;
class TGalleryView;
class TMainForm;
struct TFolderIndex;

class TWorkspace : public QObject {
    Q_OBJECT
public:
    explicit TWorkspace(TMainForm& form);
    ~TWorkspace() override;

    QAction* OpenFolderAction;
    QAction* StockFolderAction;
    // Checked while the gallery is shown.
    QAction* GalleryAction;
    // The compare view of the tree's selected texture, when it changed (in the texture menu).
    QAction* CompareAction;
    TGalleryView* const Gallery;
    TFolderIndexer* const Indexer;

    // The folder shown, or empty.
    const QString& Folder() const { return folder_; }
    // The stock folder named, or empty (backups only).
    static QString StockFolder();

    // Indexes folder and shows the gallery. Raises when folder is not a folder.
    void OpenFolder(const QString& folder);
    // Shows the gallery (true) or the file view.
    void ShowGallery(bool shown);
    // Opens the file at path in the file view, at texture.
    void OpenTexture(const QString& path, int texture);
    // Shows the compare view of the gallery's row (null when it did not change).
    TCompareView* CompareRow(int row);
    TCompareView* ShowCompareView(const QString& stockPath, const QString& currentPath,
                                  int texture);

    // Null shows the folder dialog; an answer of none cancels.
    std::function<std::optional<QString>(const QString& current)> OnAskFolder;
    std::function<std::optional<QString>(const QString& current)> OnAskStockFolder;
    QList<QPointer<TCompareView>> CompareViews;

private:
    void OpenFolderClick();
    void StockFolderClick();
    void Indexed(std::shared_ptr<const TFolderIndex> index);
    // The outcome of the index or the comparison, in the gallery's line and the status bar.
    void ShowOutcome(const QString& text);
    // The comparison of the file open in the file view, or -1 (not one of the folder's).
    int OpenFileComparison() const;
    // The difference of the open file's texture, or -1 (none, or it did not change).
    int DifferenceOfNode(int texture) const;
    // Marks the open file's changed textures in the tree.
    void MarkChangedNodes();
    void CompareSelectedNode();
    std::optional<QString>
    AskFolder(const QString& title, const QString& current,
              const std::function<std::optional<QString>(const QString&)>& hook);

    TMainForm& form_;
    QString folder_;
    // What the index found ("100 files, 3000 textures"), shown with the comparison's outcome.
    QString summary_;
    bool outcomeHasReasons_ = false; // the gallery line's tip names files that failed
};

#pragma once
// The gallery's model: one row per texture page of every file of a folder's index, in the
// order of the index (by file, then by texture), with its thumbnail, made when a view first
// asks for it (TThumbnailLoader) and kept in a cache bounded by bytes; and, once the folder
// is compared with stock, each texture's change. TGalleryFilter narrows the rows as the
// gallery's filters say.

#include <QCache>
#include <QPixmap>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QTimer>

#include <climits>

#include <memory>
#include <vector>

#include "workspace/FileComparison.h"
#include "workspace/FolderIndex.h"

class TThumbnailLoader;

class TGalleryModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum TRole {
        PathRole = Qt::UserRole + 1, // the data file's path (QString)
        RelativePathRole,            // below the folder (QString)
        TextureRole,                 // the texture's index in its file (int)
        PalettedRole,                // bool
        WidthRole,                   // int
        ChangedRole,                 // differs from its stock version (bool)
        StockPathRole,               // the stock version, or empty (QString)
        SearchTextRole,              // the file and rectangle names, in lower case (QString)
        FileNumberRole,              // the file's place in the index, from 0 (int)
    };
    // The thumbnails kept, in bytes.
    static constexpr int CacheBytes = 48 * 1024 * 1024;

    explicit TGalleryModel(QObject* parent = nullptr);
    ~TGalleryModel() override;

    // Shows the textures of index (the comparison's marks go).
    void SetIndex(std::shared_ptr<const TFolderIndex> index);
    // Marks the textures that differ from their stock versions.
    void SetComparisons(std::shared_ptr<const TStockComparisons> comparisons);
    const std::shared_ptr<const TFolderIndex>& Index() const { return index_; }
    const std::shared_ptr<const TStockComparisons>& Comparisons() const { return comparisons_; }

    // The change of row's texture, when its file has a stock version.
    const TTextureDiff* Difference(int row) const;
    // Whether row's thumbnail is made and kept.
    bool HasThumbnail(int row) const { return thumbnails_.contains(Key(row)); }
    // Whether every thumbnail asked for is made (or failed) and none waits.
    bool ThumbnailsSettled() const;
    TThumbnailLoader* Loader() const { return loader_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

signals:
    // The thumbnails asked for are all made.
    void ThumbnailsDone();

private:
    struct TEntry {
        size_t File = 0;
        size_t Texture = 0;
        int Comparison = -1; // into comparisons_->Files, or -1
        int Difference = -1; // into that comparison's Differences, or -1
    };
    quint64 Key(int row) const;
    void ThumbnailMade(quint64 key, const QImage& image);
    void ThumbnailFailed(quint64 key, const QString& message);
    void ShowThumbnailLater(int row);
    void ShowArrivedThumbnails();
    QString Caption(const TEntry& entry) const;

    std::shared_ptr<const TFolderIndex> index_;
    std::shared_ptr<const TStockComparisons> comparisons_;
    std::vector<TEntry> entries_;
    TThumbnailLoader* loader_;
    // Keys carry the index's generation, so that a thumbnail of a folder no longer shown is
    // dropped when it arrives.
    quint32 generation_ = 0;
    mutable QCache<quint64, QPixmap> thumbnails_;
    mutable QSet<quint64> asked_;
    QHash<quint64, QString> failed_;
    QPixmap placeholder_;
    // The rows whose thumbnails arrived since the view last heard (first > last: none).
    static constexpr int ArrivalMilliseconds = 15;
    QTimer arrivals_;
    int firstArrived_ = INT_MAX;
    int lastArrived_ = -1;
};

// The gallery's filters: text (a file name or a rectangle name contains it, in any case), form
// (paletted or direct colour), size (the width of the page) and changed only.
class TGalleryFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    enum class TForm { Any, Paletted, Direct };

    explicit TGalleryFilter(QObject* parent = nullptr);

    void SetText(const QString& text);
    void SetForm(TForm form);
    // 0: any size.
    void SetWidth(int width);
    void SetChangedOnly(bool changedOnly);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString text_;
    TForm form_ = TForm::Any;
    int width_ = 0;
    bool changedOnly_ = false;
};

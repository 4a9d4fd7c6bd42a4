/*
 * Presents an index's textures as a flat list of rows, with thumbnails made on demand, and filters
 * those rows through a proxy. Painting a cell asks data() for its decoration, which queues a load
 * on first sight and hands out a grey placeholder; the loader's answer later fills the cache and
 * dataChanged makes the view ask again. Rows are positions in entries_, so everything keyed by row
 * holds only for one index, and the generation in each key tells old answers from new. The
 * comparisons refer to files by their place in the index and so must be set after it.
 */
#include "ui/GalleryModel.h"

#include <QBrush>
#include <QColor>
#include <QPainter>

#include <algorithm>
#include <climits>

#include "ui/LocalPath.h"
#include "ui/ThumbnailLoader.h"

TGalleryModel::TGalleryModel(QObject* parent)
    : QAbstractListModel(parent), loader_(new TThumbnailLoader(this)), thumbnails_(CacheBytes),
      placeholder_(TThumbnailLoader::ThumbnailSize, TThumbnailLoader::ThumbnailSize) {
    placeholder_.fill(QColor(0xd8, 0xd8, 0xd8));
    arrivals_.setSingleShot(true);
    arrivals_.setInterval(ArrivalMilliseconds);
    connect(&arrivals_, &QTimer::timeout, this, &TGalleryModel::ShowArrivedThumbnails);
    connect(loader_, &TThumbnailLoader::Made, this, &TGalleryModel::ThumbnailMade);
    connect(loader_, &TThumbnailLoader::Failed, this, &TGalleryModel::ThumbnailFailed);
    // A dropped request counts as never asked, so data() queues it again when the cell is next
    // painted. A key from an earlier index is no longer in the set, and removing it does nothing.
    connect(loader_, &TThumbnailLoader::Dropped, this, [this](quint64 key) { asked_.remove(key); });
    connect(loader_, &TThumbnailLoader::Idle, this, [this] {
        // Every thumbnail asked for is here (the screen is complete): the view hears now
        // rather than at the end of the frame.
        if (arrivals_.isActive()) {
            arrivals_.stop();
            ShowArrivedThumbnails();
        }
        if (ThumbnailsSettled()) {
            emit ThumbnailsDone();
        }
    });
}

TGalleryModel::~TGalleryModel() = default;

void TGalleryModel::SetIndex(std::shared_ptr<const TFolderIndex> index) {
    beginResetModel();
    // Old work is cut off before the rows change: queued requests are dropped, the new generation
    // makes late answers recognisable, and the stopped timer keeps row numbers of the old index
    // from being announced for the new one.
    loader_->DropRequests();
    ++generation_;
    arrivals_.stop();
    firstArrived_ = INT_MAX;
    lastArrived_ = -1;
    thumbnails_.clear();
    asked_.clear();
    failed_.clear();
    comparisons_.reset();
    entries_.clear();
    index_ = std::move(index);
    if (index_) {
        entries_.reserve(index_->TextureCount());
        for (size_t f = 0; f < index_->Files.size(); ++f) {
            for (size_t t = 0; t < index_->Files[f].Textures.size(); ++t) {
                entries_.push_back(TEntry{f, t});
            }
        }
    }
    endResetModel();
}

// Null removes all marks. Otherwise Files must ascend by File, because row never moves back. With
// entries of files 0, 0, 1, 2, 2 and one comparison, for file 2, the first loop skips to row 3,
// and rows 3 and 4 get Comparison 0. Difference stays -1 for a texture that the comparison doesn't
// list.
void TGalleryModel::SetComparisons(std::shared_ptr<const TStockComparisons> comparisons) {
    comparisons_ = std::move(comparisons);
    for (TEntry& entry : entries_) {
        entry.Comparison = -1;
        entry.Difference = -1;
    }
    if (comparisons_) {
        // Both lists run in the order of the index: one pass matches them.
        size_t row = 0;
        for (size_t c = 0; c < comparisons_->Files.size(); ++c) {
            const TStockComparison& comparison = comparisons_->Files[c];
            while (row < entries_.size() && entries_[row].File < comparison.File) {
                ++row;
            }
            for (; row < entries_.size() && entries_[row].File == comparison.File; ++row) {
                TEntry& entry = entries_[row];
                entry.Comparison = static_cast<int>(c);
                const auto& differences = comparison.Diff.Differences;
                for (size_t d = 0; d < differences.size(); ++d) {
                    if (differences[d].Index == entry.Texture) {
                        entry.Difference = static_cast<int>(d);
                        break;
                    }
                }
            }
        }
    }
    // With no rows, index(rowCount() - 1) would be invalid. No roles are named, since caption,
    // ground, tooltip and stock path may all have changed.
    if (!entries_.empty()) {
        emit dataChanged(index(0), index(rowCount() - 1));
    }
}

// The pointer leads into comparisons_, so it must not be kept across SetComparisons or SetIndex. A
// Difference of 0 or more is only ever set together with a valid Comparison, which is why that one
// isn't tested here.
const TTextureDiff* TGalleryModel::Difference(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= entries_.size()) {
        return nullptr;
    }
    const TEntry& entry = entries_[static_cast<size_t>(row)];
    if (entry.Difference < 0) {
        return nullptr;
    }
    return &comparisons_->Files[static_cast<size_t>(entry.Comparison)]
                .Diff.Differences[static_cast<size_t>(entry.Difference)];
}

// An idle loader alone isn't enough: a key still in asked_ with neither pixmap nor failure is a
// request whose outcome this model hasn't recorded yet.
bool TGalleryModel::ThumbnailsSettled() const {
    if (!loader_->IsIdle()) {
        return false;
    }
    for (const quint64 key : asked_) {
        if (!thumbnails_.contains(key) && !failed_.contains(key)) {
            return false;
        }
    }
    return true;
}

int TGalleryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

// The generation fills the upper 32 bits and the row the lower: generation 2, row 5 gives
// 0x0000000200000005. The answer handlers take the key apart the same way.
quint64 TGalleryModel::Key(int row) const {
    return (quint64{generation_} << 32) | static_cast<quint32>(row);
}

// For "maps/city.bl4", texture 3, paletted, 128 by 64, this gives "city.bl4.3" and "128x64
// paletted" on two lines. Without a slash, rfind returns npos, and npos + 1 wraps to 0, which
// keeps the whole path.
QString TGalleryModel::Caption(const TEntry& entry) const {
    const TIndexedFile& file = index_->Files[entry.File];
    const TPodTexture& texture = file.Textures[entry.Texture];
    // The texture as the file view's tree names it ("city.bl4.3"), then its size and form.
    const std::string name = file.RelativePath.substr(file.RelativePath.rfind('/') + 1);
    QString caption =
        QStringLiteral("%1.%2\n%3x%4 %5")
            .arg(FromLocal(name))
            .arg(entry.Texture)
            .arg(texture.Width)
            .arg(texture.Height)
            .arg(texture.IsPaletted() ? QStringLiteral("paletted") : QStringLiteral("direct"));
    return caption;
}

QVariant TGalleryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || static_cast<size_t>(index.row()) >= entries_.size()) {
        return {};
    }
    const int row = index.row();
    const TEntry& entry = entries_[static_cast<size_t>(row)];
    const TIndexedFile& file = index_->Files[entry.File];
    const TPodTexture& texture = file.Textures[entry.Texture];
    const TTextureDiff* difference = Difference(row);
    switch (role) {
    case Qt::DisplayRole: {
        QString caption = Caption(entry);
        // Three lines for every texture (the view's items are of one size): the third says
        // whether it changed, else how many rectangles it has.
        const qsizetype rects = static_cast<qsizetype>(texture.Rects.size());
        caption += difference != nullptr ? QStringLiteral("\n\u25cf changed")
                   : rects == 1          ? QStringLiteral("\n1 rectangle")
                                         : QStringLiteral("\n%1 rectangles").arg(rects);
        return caption;
    }
    case Qt::DecorationRole: {
        const quint64 key = Key(row);
        if (const QPixmap* thumbnail = thumbnails_.object(key)) {
            return *thumbnail;
        }
        // Repaints come far more often than answers, so asked_ keeps a waiting cell from queueing
        // twice. A failed key isn't tried again until SetIndex clears failed_.
        if (!asked_.contains(key) && !failed_.contains(key)) {
            asked_.insert(key);
            loader_->Request(key, file.Path, texture);
        }
        return placeholder_;
    }
    case Qt::ToolTipRole: {
        QString tip = FromLocal(file.RelativePath) + QStringLiteral(".%1: ").arg(entry.Texture) +
                      QString::fromStdString(TextureShapeText(texture));
        if (difference != nullptr && difference->Change == TTextureChange::Changed) {
            tip +=
                QStringLiteral("\nChanged against stock: %1 pixels").arg(difference->ChangedPixels);
        } else if (difference != nullptr) {
            tip += QStringLiteral("\nAnother texture than the stock version's");
        }
        const auto failed = failed_.constFind(Key(row));
        if (failed != failed_.constEnd()) {
            tip += QStringLiteral("\n") + *failed;
        }
        return tip;
    }
    case Qt::BackgroundRole:
        if (difference != nullptr) {
            return QBrush(QColor(0xff, 0xd8, 0xa8));
        }
        // An invalid value leaves the ground to the delegate, which then shades by FileNumberRole.
        return {};
    case PathRole:
        return FromLocal(file.Path);
    case RelativePathRole:
        return FromLocal(file.RelativePath);
    case TextureRole:
        return static_cast<int>(entry.Texture);
    case PalettedRole:
        return texture.IsPaletted();
    case WidthRole:
        return texture.Width;
    case ChangedRole:
        return difference != nullptr;
    case StockPathRole:
        // Depends on the file's comparison, not on the texture's difference, so an unchanged
        // texture of a compared file has a stock path too.
        return entry.Comparison >= 0
                   ? FromLocal(comparisons_->Files[static_cast<size_t>(entry.Comparison)].StockPath)
                   : QString();
    case FileNumberRole:
        return static_cast<int>(entry.File);
    case SearchTextRole: {
        QString text = FromLocal(file.RelativePath);
        for (const TPodTextureRect& rect : texture.Rects) {
            text += QLatin1Char('\n') + QString::fromLatin1(rect.NameText());
        }
        // Lower case to match the text that TGalleryFilter::SetText lowers; contains() there is
        // case-sensitive.
        return text.toLower();
    }
    default:
        return {};
    }
}

void TGalleryModel::ThumbnailMade(quint64 key, const QImage& image) {
    if ((key >> 32) != generation_) {
        return;
    }
    auto* pixmap = new QPixmap(QPixmap::fromImage(image));
    // The cost is counted at 4 bytes a pixel, so 128 by 128 costs 65536. It is worked out before
    // insert, because the cache then owns the pixmap and may delete it at once if it costs more
    // than the limit.
    const qint64 bytes = qint64{pixmap->width()} * pixmap->height() * 4;
    thumbnails_.insert(key, pixmap, static_cast<qsizetype>(bytes));
    // A thumbnail dropped from the cache is asked for again when it comes into view.
    asked_.remove(key);
    ShowThumbnailLater(static_cast<int>(key & 0xffffffffU));
}

// Rows 7, 3 and 12 arriving within one frame become the range 3 to 12, including the rows between.
// A running timer isn't restarted, so a steady stream of arrivals can't put the signal off.
void TGalleryModel::ShowThumbnailLater(int row) {
    // Thumbnails arrive one by one while the user scrolls: the view hears of them once a
    // frame, as one range, instead of repainting for each.
    firstArrived_ = std::min(firstArrived_, row);
    lastArrived_ = std::max(lastArrived_, row);
    if (!arrivals_.isActive()) {
        arrivals_.start();
    }
}

void TGalleryModel::ShowArrivedThumbnails() {
    if (firstArrived_ <= lastArrived_ && lastArrived_ < rowCount()) {
        emit dataChanged(index(firstArrived_), index(lastArrived_), {Qt::DecorationRole});
    }
    // INT_MAX and -1 stand for an empty range: first is above last, and the first min and max both
    // take the new row.
    firstArrived_ = INT_MAX;
    lastArrived_ = -1;
}

void TGalleryModel::ThumbnailFailed(quint64 key, const QString& message) {
    if ((key >> 32) != generation_) {
        return;
    }
    asked_.remove(key);
    // The message is kept for the tooltip, hence the second role below. Failures are announced at
    // once, not gathered by the frame.
    failed_.insert(key, message);
    const int row = static_cast<int>(key & 0xffffffffU);
    emit dataChanged(index(row), index(row), {Qt::DecorationRole, Qt::ToolTipRole});
}

TGalleryFilter::TGalleryFilter(QObject* parent) : QSortFilterProxyModel(parent) {}

void TGalleryFilter::SetText(const QString& text) {
    text_ = text.trimmed().toLower();
    invalidateFilter();
}

void TGalleryFilter::SetForm(TForm form) {
    form_ = form;
    invalidateFilter();
}

void TGalleryFilter::SetWidth(int width) {
    width_ = width;
    invalidateFilter();
}

void TGalleryFilter::SetChangedOnly(bool changedOnly) {
    changedOnly_ = changedOnly;
    invalidateFilter();
}

// A row must pass every test that is set; changedOnly_ false, TForm::Any, width 0 and empty text
// each switch theirs off. The text comes last because SearchTextRole builds a new string from the
// path and all rectangle names at each call.
bool TGalleryFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    if (changedOnly_ && !row.data(TGalleryModel::ChangedRole).toBool()) {
        return false;
    }
    if (form_ != TForm::Any &&
        row.data(TGalleryModel::PalettedRole).toBool() != (form_ == TForm::Paletted)) {
        return false;
    }
    if (width_ != 0 && row.data(TGalleryModel::WidthRole).toInt() != width_) {
        return false;
    }
    return text_.isEmpty() || row.data(TGalleryModel::SearchTextRole).toString().contains(text_);
}

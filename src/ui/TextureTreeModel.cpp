/*
 * Serves a two-level tree from one flat vector of texture rows. A rectangle has no row object: it
 * exists as a count in its texture's row and as an index whose internal id names that texture.
 * index() writes this id, while parent(), rowCount(), RowOf() and data() read it, so they must
 * change together. Ids hold row numbers and not pointers, so the vector may reallocate when a
 * batch is appended.
 */
#include "ui/TextureTreeModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include <utility>

namespace {
const QColor ChangedAgainstStockColour(0xff, 0xd8, 0xa8);

QFont BoldFont() {
    QFont font;
    font.setBold(true);
    return font;
}
} // namespace

TTextureTreeModel::TTextureTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

void TTextureTreeModel::AddNodes(std::vector<TTreeNode> nodes) {
    if (nodes.empty()) {
        return;
    }
    const int first = NodeCount();
    // The last row is inclusive: two nodes added to three rows announce 3 to 4. An empty batch
    // would give a last row before the first, hence the early return.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(nodes.size()) - 1);
    rows_.reserve(rows_.size() + nodes.size());
    for (TTreeNode& node : nodes) {
        // Counted before the move below, which takes the children out of node.
        const int rects = static_cast<int>(node.Children.size());
        rows_.push_back(TRow{std::move(node), rects});
    }
    endInsertRows();
}

void TTextureTreeModel::AddNodes(const std::vector<int>& rectCounts, TNodeTextSource texts) {
    if (rectCounts.empty()) {
        return;
    }
    const int first = NodeCount();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(rectCounts.size()) - 1);
    // Set before endInsertRows, since views may ask for the new rows' texts as soon as that is
    // called.
    texts_ = std::move(texts);
    rows_.reserve(rows_.size() + rectCounts.size());
    for (size_t i = 0; i < rectCounts.size(); ++i) {
        rows_.push_back(TRow{TTreeNode{QString(), static_cast<int>(i), {}}, rectCounts[i], true});
    }
    endInsertRows();
}

// A negative rect asks for the texture's own text. For a row with its own texts RectCount equals
// the number of children, so a rect below rowCount is in range for at().
QString TTextureTreeModel::Text(const TRow& row, int rect) const {
    if (row.Sourced) {
        return texts_ ? texts_(row.Node.Data, rect) : QString();
    }
    return rect < 0 ? row.Node.Text : row.Node.Children.at(rect);
}

void TTextureTreeModel::Clear() {
    if (rows_.empty()) {
        return;
    }
    beginResetModel();
    rows_.clear();
    // Also frees whatever the source has captured.
    texts_ = nullptr;
    endResetModel();
}

void TTextureTreeModel::MarkChanged(int row, bool changed) {
    // The range is tested before the row is read. A mark that stays the same sends no signal, so
    // views do not repaint for it.
    if (row < 0 || row >= NodeCount() || rows_[static_cast<size_t>(row)].Changed == changed) {
        return;
    }
    rows_[static_cast<size_t>(row)].Changed = changed;
    RowMarksChanged(row);
}

void TTextureTreeModel::MarkChangedAgainstStock(int row, bool changed) {
    if (row < 0 || row >= NodeCount() ||
        rows_[static_cast<size_t>(row)].ChangedAgainstStock == changed) {
        return;
    }
    rows_[static_cast<size_t>(row)].ChangedAgainstStock = changed;
    RowMarksChanged(row);
}

void TTextureTreeModel::RowMarksChanged(int row) {
    const QModelIndex changed = index(row, 0);
    // The roles here are those data() derives from the two marks. A new role that depends on a
    // mark must be added, or views may go on showing the old value.
    emit dataChanged(changed, changed, {Qt::FontRole, Qt::ToolTipRole, Qt::BackgroundRole});
}

QModelIndex TTextureTreeModel::index(int row, int column, const QModelIndex& parent) const {
    // rowCount is 0 for a rectangle, so a third level gets no index.
    if (column != 0 || row < 0 || row >= rowCount(parent)) {
        return {};
    }
    // The plus one keeps the children of texture 0 apart from texture rows, whose id is 0:
    // rectangles of texture row 4 carry id 5.
    return createIndex(row, 0, parent.isValid() ? static_cast<quintptr>(parent.row()) + 1 : 0);
}

QModelIndex TTextureTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == 0) {
        return {};
    }
    // Id 5 leads back to texture row 4, itself given id 0 as a top-level row.
    return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr{0});
}

int TTextureTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        return NodeCount();
    }
    if (parent.internalId() != 0 || parent.column() != 0) {
        return 0; // a rectangle's row has none
    }
    return rows_[static_cast<size_t>(parent.row())].RectCount;
}

int TTextureTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

// Needs a valid index of this model, which data() checks before it calls.
const TTextureTreeModel::TRow& TTextureTreeModel::RowOf(const QModelIndex& index) const {
    const quintptr id = index.internalId();
    return rows_[static_cast<size_t>(id == 0 ? index.row() : static_cast<int>(id - 1))];
}

QVariant TTextureTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.model() != this) {
        return {};
    }
    const TRow& row = RowOf(index);
    const bool rectangle = index.internalId() != 0;
    switch (role) {
    case Qt::DisplayRole:
        return Text(row, rectangle ? index.row() : -1);
    case Qt::UserRole:
        return row.Node.Data;
    case Qt::FontRole:
        return !rectangle && row.Changed ? QVariant(BoldFont()) : QVariant();
    case Qt::BackgroundRole:
        return !rectangle && row.ChangedAgainstStock ? QVariant(QBrush(ChangedAgainstStockColour))
                                                     : QVariant();
    case Qt::ToolTipRole: {
        if (rectangle) {
            return {};
        }
        QStringList lines;
        if (row.Changed) {
            lines.append(QStringLiteral("Changed since the file was saved"));
        }
        if (row.ChangedAgainstStock) {
            lines.append(QStringLiteral("Changed against stock"));
        }
        return lines.isEmpty() ? QVariant() : QVariant(lines.join(QLatin1Char('\n')));
    }
    default:
        return {};
    }
}

Qt::ItemFlags TTextureTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.internalId() != 0) {
        flags |= Qt::ItemNeverHasChildren;
    }
    return flags;
}

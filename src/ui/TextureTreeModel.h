#pragma once
// TTextureTreeModel: the rows behind the window's tree, two levels deep: a row per texture,
// the texture's rectangles as its children. Every row shows a text and carries an integer
// data value (Qt::UserRole); a rectangle's is its texture's. Rows come in a batch (AddNodes),
// not one by one, and are read-only. A texture's row carries two marks: changed since the last
// save (bold, with a tooltip saying so) and changed against the stock file (a background
// colour, with a tooltip saying so); a row with both has both tooltip lines.

#include <QAbstractItemModel>
#include <QStringList>

#include <vector>

// A texture's row as it comes in: its text, its data value and its rectangles' texts.
struct TTreeNode {
    QString Text;
    int Data = 0;
    QStringList Children;
};

class TTextureTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TTextureTreeModel(QObject* parent = nullptr);

    // Appends the rows of nodes after the rows there are, in one insertion.
    void AddNodes(std::vector<TTreeNode> nodes);
    // Removes every row.
    void Clear();
    // The number of texture rows.
    int NodeCount() const { return static_cast<int>(rows_.size()); }

    // Marks texture row row (when there is one) as changed since the save, or not.
    void MarkChanged(int row, bool changed);
    // Marks texture row row (when there is one) as changed against the stock file, or not.
    void MarkChangedAgainstStock(int row, bool changed);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct TRow {
        TTreeNode Node;
        bool Changed = false;
        bool ChangedAgainstStock = false;
    };
    // The texture row of index: itself, or a rectangle row's parent.
    const TRow& RowOf(const QModelIndex& index) const;
    void RowMarksChanged(int row);

    // A texture row's index has internal id 0; a rectangle row's, its texture's row plus one.
    std::vector<TRow> rows_;
};

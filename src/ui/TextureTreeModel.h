#pragma once
// TTextureTreeModel: the rows behind the window's tree, two levels deep: a row per texture,
// the texture's rectangles as its children. Every row shows a text and carries an integer
// data value (Qt::UserRole); a rectangle's is its texture's. Rows come in a batch (AddNodes),
// not one by one, and are read-only. A batch brings its texts along, or a source that gives a
// row's text when a view shows it: a file's thousands of rows then cost no strings until they
// are scrolled to. A texture's row carries two marks: changed since the last
// save (bold, with a tooltip saying so) and changed against the stock file (a background
// colour, with a tooltip saying so); a row with both has both tooltip lines.

#include <QAbstractItemModel>
#include <QStringList>

#include <functional>
#include <vector>

// A texture's row as it comes in: its text, its data value and its rectangles' texts.
struct TTreeNode {
    QString Text;
    int Data = 0;
    QStringList Children;
};

// The text of texture row data (rect < 0) or of its rectangle row rect, asked for when shown.
using TNodeTextSource = std::function<QString(int data, int rect)>;

class TTextureTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TTextureTreeModel(QObject* parent = nullptr);

    // Appends the rows of nodes after the rows there are, in one insertion.
    void AddNodes(std::vector<TTreeNode> nodes);
    // Appends a row for each of rectCounts, its data value its place in rectCounts, with that
    // many rectangle rows under it; their texts come from texts as they are shown. The model
    // keeps one source: a later batch's serves the rows of every batch added this way.
    void AddNodes(const std::vector<int>& rectCounts, TNodeTextSource texts);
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
        TTreeNode Node; // the texts are Node's own unless Sourced
        int RectCount = 0;
        bool Sourced = false;
        bool Changed = false;
        bool ChangedAgainstStock = false;
    };
    // The texture row of index: itself, or a rectangle row's parent.
    const TRow& RowOf(const QModelIndex& index) const;
    void RowMarksChanged(int row);
    QString Text(const TRow& row, int rect) const;

    // A texture row's index has internal id 0; a rectangle row's, its texture's row plus one.
    std::vector<TRow> rows_;
    TNodeTextSource texts_;
};

#include "ui/TreeView.h"

#include <QHeaderView>

TTreeView::TTreeView(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(1);
    setHeaderHidden(true);
    header()->setStretchLastSection(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setUniformRowHeights(true);
    // Keep the selection visible without focus: the inactive highlight is the active one.
    QPalette colours = palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    }
    setPalette(colours);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &TTreeView::SelectionChanged);
}

TTreeView::~TTreeView() {
    // The tree widget's own destruction may still change the selection; report nothing then.
    disconnect(this, &QTreeWidget::itemSelectionChanged, this, &TTreeView::SelectionChanged);
}

QTreeWidgetItem* TTreeView::NewNode(const QString& text, int data, QTreeWidgetItem* parent) {
    auto* node = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem();
    node->setText(0, text);
    node->setData(0, Qt::UserRole, data);
    return node;
}

int TTreeView::NodeData(const QTreeWidgetItem* node) {
    return node->data(0, Qt::UserRole).toInt();
}

QTreeWidgetItem* TTreeView::Selected() const {
    const QList<QTreeWidgetItem*> items = selectedItems();
    return items.isEmpty() ? nullptr : items.first();
}

void TTreeView::Clear() {
    clear();
    // Removing the selected node empties the selection; make sure the change is reported.
    SelectionChanged();
}

void TTreeView::BeginUpdate() {
    if (updateCount_++ == 0) {
        setUpdatesEnabled(false);
    }
}

void TTreeView::EndUpdate() {
    if (updateCount_ > 0 && --updateCount_ == 0) {
        setUpdatesEnabled(true);
    }
}

void TTreeView::SelectionChanged() {
    QTreeWidgetItem* node = Selected();
    if (node == lastSelected_) {
        return;
    }
    lastSelected_ = node;
    if (OnChange) {
        OnChange(node);
    }
}

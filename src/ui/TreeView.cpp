/*
 * Narrows a Qt tree widget to one column and one selected node, and turns its selection events
 * into one signal per change of node. Qt's itemSelectionChanged and Clear both lead to
 * ReportSelection, which compares the selected node with lastSelected_. A node's text, data and
 * changed mark live in the item itself, so the static helpers need no tree.
 */
#include "ui/TreeView.h"

#include <QContextMenuEvent>
#include <QFont>
#include <QHeaderView>

#include "ui/WidgetColours.h"

TTreeView::TTreeView(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(1);
    setHeaderHidden(true);
    header()->setStretchLastSection(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setUniformRowHeights(true);
    KeepSelectionVisibleWithoutFocus(*this);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &TTreeView::ReportSelection);
}

TTreeView::~TTreeView() {
    // The tree widget's own destruction may still change the selection; report nothing then.
    disconnect(this, &QTreeWidget::itemSelectionChanged, this, &TTreeView::ReportSelection);
}

QTreeWidgetItem* TTreeView::NewNode(const QString& text, int data, QTreeWidgetItem* parent) {
    // With a parent the item becomes its last child at once and belongs to it; without one it
    // belongs to the caller until it is inserted into a tree.
    auto* node = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem();
    node->setText(0, text);
    node->setData(0, Qt::UserRole, data);
    return node;
}

int TTreeView::NodeData(const QTreeWidgetItem* node) {
    // An item that was never given a value yields 0.
    return node->data(0, Qt::UserRole).toInt();
}

void TTreeView::MarkChanged(QTreeWidgetItem* node, bool changed) {
    QFont font = node->font(0);
    // The bold font is the mark itself, which IsMarkedChanged reads back; marking a node twice
    // changes nothing.
    if (font.bold() == changed) {
        return;
    }
    font.setBold(changed);
    node->setFont(0, font);
    node->setToolTip(0, changed ? QStringLiteral("Changed since the file was saved") : QString());
}

bool TTreeView::IsMarkedChanged(const QTreeWidgetItem* node) {
    return node->font(0).bold();
}

QTreeWidgetItem* TTreeView::Selected() const {
    const QList<QTreeWidgetItem*> items = selectedItems();
    return items.isEmpty() ? nullptr : items.first();
}

void TTreeView::Clear() {
    clear();
    // Removing the selected node empties the selection; make sure the change is reported.
    ReportSelection();
}

void TTreeView::BeginUpdate() {
    // Batches nest, and the outermost pair alone switches painting: after two begins and one end
    // the count is 1 and painting is still off.
    if (updateCount_++ == 0) {
        setUpdatesEnabled(false);
    }
}

void TTreeView::EndUpdate() {
    // An end without a begin is ignored, so the count cannot fall below 0 and spoil the next
    // batch.
    if (updateCount_ > 0 && --updateCount_ == 0) {
        setUpdatesEnabled(true);
    }
}

void TTreeView::ReportSelection() {
    QTreeWidgetItem* node = Selected();
    // One change can arrive twice, from the widget's signal and from Clear; the second finds the
    // node already reported.
    if (node == lastSelected_) {
        return;
    }
    // Stored before the signal, so a slot that changes the selection re-enters with the right node
    // to compare against.
    lastSelected_ = node;
    emit SelectedChanged(node);
}

void TTreeView::contextMenuEvent(QContextMenuEvent* event) {
    // From the keyboard the menu belongs to the current node and opens below it; from the
    // mouse to the node under the pointer.
    QTreeWidgetItem* node = nullptr;
    QPoint at = event->pos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        node = currentItem();
        if (node != nullptr) {
            at = visualItemRect(node).bottomLeft();
        }
    } else {
        node = itemAt(event->pos());
    }
    if (node == nullptr) {
        // An ignored event passes on to the parent widget, so empty space in the tree opens no
        // node menu.
        event->ignore();
        return;
    }
    event->accept();
    // Both ways of setting the position give viewport coordinates, hence the mapping from
    // viewport() and not from the tree.
    emit NodeMenuRequested(node, viewport()->mapToGlobal(at));
}

/*
 * Wraps a texture tree model in a single-selection view and turns Qt's selection and context-menu
 * events into signals that carry a node. Node edits and marks go straight to the model, while
 * lookups return model indexes. Selection changes, whether from the user, Select or Clear, pass
 * through ReportSelection, which compares them with the last reported node before emitting.
 */
#include "ui/TreeView.h"

#include <QContextMenuEvent>
#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>

#include <utility>

#include "ui/WidgetColours.h"

TTreeView::TTreeView(QWidget* parent) : QTreeView(parent), model_(new TTextureTreeModel(this)) {
    setModel(model_);
    setHeaderHidden(true);
    header()->setStretchLastSection(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setUniformRowHeights(true);
    KeepSelectionVisibleWithoutFocus(*this);
    // Has to follow setModel, which gives the view a new selection model; a connection made
    // earlier would watch the old one.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TTreeView::ReportSelection);
}

TTreeView::~TTreeView() {
    // The view's own destruction may still change the selection; report nothing then.
    disconnect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
               &TTreeView::ReportSelection);
}

void TTreeView::AddNodes(std::vector<TTreeNode> nodes) {
    model_->AddNodes(std::move(nodes));
}

void TTreeView::AddNodes(const std::vector<int>& rectCounts, TNodeTextSource texts) {
    model_->AddNodes(rectCounts, std::move(texts));
}

int TTreeView::NodeCount() const {
    return model_->NodeCount();
}

QModelIndex TTreeView::Node(int texture) const {
    return model_->index(texture, 0);
}

QModelIndex TTreeView::Child(int texture, int rect) const {
    const QModelIndex node = Node(texture);
    // An invalid parent means the root to the model, so without this check a missing texture would
    // yield a top-level node instead of none.
    return node.isValid() ? model_->index(rect, 0, node) : QModelIndex();
}

int TTreeView::NodeData(const QModelIndex& node) {
    // An invalid index gives 0, which is also the first texture's number, so check validity first.
    return node.data(Qt::UserRole).toInt();
}

QString TTreeView::NodeText(const QModelIndex& node) {
    return node.data(Qt::DisplayRole).toString();
}

QModelIndex TTreeView::TextureNodeOf(const QModelIndex& node) {
    const QModelIndex parent = node.parent();
    return parent.isValid() ? parent : node;
}

void TTreeView::MarkChanged(int texture, bool changed) {
    model_->MarkChanged(texture, changed);
}

bool TTreeView::IsMarkedChanged(const QModelIndex& node) {
    return node.data(Qt::FontRole).value<QFont>().bold();
}

void TTreeView::MarkChangedAgainstStock(int texture, bool changed) {
    model_->MarkChangedAgainstStock(texture, changed);
}

QModelIndex TTreeView::Selected() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? QModelIndex() : rows.first();
}

void TTreeView::Select(const QModelIndex& node) {
    setCurrentIndex(node);
}

void TTreeView::Clear() {
    model_->Clear();
    // Removing the selected node empties the selection; make sure the change is reported.
    ReportSelection();
}

void TTreeView::BeginUpdate() {
    // Pairs may nest: two begins count 0, 1, 2, and painting resumes only when the second end
    // brings the count back to 0.
    if (updateCount_++ == 0) {
        setUpdatesEnabled(false);
    }
}

void TTreeView::EndUpdate() {
    // A surplus call is ignored; a negative count would keep the next BeginUpdate from turning
    // painting off.
    if (updateCount_ > 0 && --updateCount_ == 0) {
        setUpdatesEnabled(true);
    }
}

void TTreeView::ReportSelection() {
    const QModelIndex node = Selected();
    if (node.isValid() == reportedNode_ && node == lastSelected_) {
        return;
    }
    // Recorded before the signal, so a slot that changes the selection again is compared with this
    // node.
    lastSelected_ = node;
    reportedNode_ = node.isValid();
    emit SelectedChanged(node);
}

void TTreeView::contextMenuEvent(QContextMenuEvent* event) {
    // From the keyboard the menu belongs to the current node and opens below it; from the
    // mouse to the node under the pointer.
    QModelIndex node;
    QPoint at = event->pos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        node = currentIndex();
        if (node.isValid()) {
            at = visualRect(node).bottomLeft();
        }
    } else {
        node = indexAt(event->pos());
    }
    if (!node.isValid()) {
        // Over empty space the event is left for the parent widget.
        event->ignore();
        return;
    }
    event->accept();
    emit NodeMenuRequested(node, viewport()->mapToGlobal(at));
}

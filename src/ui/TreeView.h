#pragma once
// TTreeView: the read-only tree of textures and their rectangles. Every node carries an
// integer data value beside its text; nodes are not edited in place. Changes can be grouped
// in a batch (BeginUpdate/EndUpdate) so the tree repaints once, at the end. The selection
// stays visible when the tree has no focus. SelectedChanged reports each change of the
// selected node (none when the selection is emptied), as the window's selection handler
// expects. NodeMenuRequested asks for a node's menu (right click, or the menu key on the
// current node).

#include <QTreeWidget>

class TTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TTreeView(QWidget* parent = nullptr);
    ~TTreeView() override;

    // A new node with text and data, not yet in the tree; under parent when one is given.
    static QTreeWidgetItem* NewNode(const QString& text, int data,
                                    QTreeWidgetItem* parent = nullptr);
    static int NodeData(const QTreeWidgetItem* node);
    // A node whose texture changed since the last save is shown in bold, its tooltip saying so.
    static void MarkChanged(QTreeWidgetItem* node, bool changed);
    static bool IsMarkedChanged(const QTreeWidgetItem* node);

    // The selected node, or none.
    QTreeWidgetItem* Selected() const;
    void Clear();
    void BeginUpdate();
    void EndUpdate();

signals:
    // The selected node is now node, or none.
    void SelectedChanged(QTreeWidgetItem* node);
    // The menu of node is wanted at globalPos (screen coordinates).
    void NodeMenuRequested(QTreeWidgetItem* node, const QPoint& globalPos);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Emits SelectedChanged when the selected node differs from the one last reported.
    void ReportSelection();

    int updateCount_ = 0;
    QTreeWidgetItem* lastSelected_ = nullptr;
};

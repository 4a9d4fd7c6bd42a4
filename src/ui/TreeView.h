#pragma once
// TTreeView: the read-only tree of textures and their rectangles, a view of its own
// TTextureTreeModel. A node is an index of that model: a texture's node is a top-level row, a
// rectangle's node a row under it. Every node carries an integer data value beside its text;
// nodes are not edited in place. Nodes come in a batch (AddNodes), and changes can be grouped
// (BeginUpdate/EndUpdate) so the tree repaints once, at the end. The selection stays visible
// when the tree has no focus. SelectedChanged reports each change of the selected node (an
// invalid index when the selection is emptied), as the window's selection handler expects.
// NodeMenuRequested asks for a node's menu (right click, or the menu key on the current node).

#include <QPersistentModelIndex>
#include <QTreeView>

#include <vector>

#include "ui/TextureTreeModel.h"

class TTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit TTreeView(QWidget* parent = nullptr);
    ~TTreeView() override;

    // Appends a texture's node for each of nodes, with its rectangles' nodes under it.
    void AddNodes(std::vector<TTreeNode> nodes);
    // Appends a texture's node for each of rectCounts (its data value its place there), with
    // that many rectangles' nodes under it, their texts asked of texts as they are shown.
    void AddNodes(const std::vector<int>& rectCounts, TNodeTextSource texts);
    // The number of textures' nodes.
    int NodeCount() const;
    // Texture node number texture, or an invalid index.
    QModelIndex Node(int texture) const;
    // Rectangle node number rect of texture node number texture, or an invalid index.
    QModelIndex Child(int texture, int rect) const;

    static int NodeData(const QModelIndex& node);
    static QString NodeText(const QModelIndex& node);
    // Whether node is a rectangle's (it has a texture's node above it).
    static bool IsRectangleNode(const QModelIndex& node) { return node.parent().isValid(); }
    // The texture's node of node: itself, or the node above a rectangle's.
    static QModelIndex TextureNodeOf(const QModelIndex& node);

    // Texture node number texture (when there is one) is shown in bold while its texture is
    // changed since the last save, its tooltip saying so.
    void MarkChanged(int texture, bool changed);
    static bool IsMarkedChanged(const QModelIndex& node);
    // Texture node number texture (when there is one) is shown on a coloured background while
    // its texture is changed against the stock file, its tooltip saying so.
    void MarkChangedAgainstStock(int texture, bool changed);

    // The selected node, or an invalid index.
    QModelIndex Selected() const;
    // Makes node the current and selected node.
    void Select(const QModelIndex& node);
    void Clear();
    void BeginUpdate();
    void EndUpdate();

signals:
    // The selected node is now node, or none (an invalid index).
    void SelectedChanged(const QModelIndex& node);
    // The menu of node is wanted at globalPos (screen coordinates).
    void NodeMenuRequested(const QModelIndex& node, const QPoint& globalPos);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Emits SelectedChanged when the selected node differs from the one last reported.
    void ReportSelection();

    TTextureTreeModel* model_;
    int updateCount_ = 0;
    // The node last reported, and whether it was one: a node removed since leaves an invalid
    // index behind, which must still differ from "none reported".
    QPersistentModelIndex lastSelected_;
    bool reportedNode_ = false;
};

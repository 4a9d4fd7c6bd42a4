#pragma once
// TPanel: a container that places its controls at their design bounds and keeps each anchored
// side at its design distance from the panel's edge as the panel is resized. A control
// anchored left and right grows with the panel's width; one anchored right only keeps its size
// and moves with the right edge (the same for top and bottom).
//
//   auto* panel = new TPanel(QSize(341, 317), parent);   // the design's client size
//   panel->Place(button, QRect(253, 8, 80, 25), akTop | akRight);

#include <QLayout>
#include <QRect>
#include <QWidget>

#include <vector>

enum TAnchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned;

// The layout behind TPanel; usable on any widget.
class TAnchorLayout : public QLayout {
public:
    explicit TAnchorLayout(QSize designSize, QWidget* parent = nullptr);
    ~TAnchorLayout() override;

    void AddWidget(QWidget* widget, const QRect& designBounds, TAnchors anchors);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    struct TEntry {
        QLayoutItem* Item;
        QRect Design;
        TAnchors Anchors;
    };
    QSize designSize_;
    std::vector<TEntry> entries_;
};

class TPanel : public QWidget {
    Q_OBJECT
public:
    explicit TPanel(QSize designSize, QWidget* parent = nullptr);

    void Place(QWidget* control, const QRect& designBounds, TAnchors anchors);

private:
    TAnchorLayout* layout_;
};

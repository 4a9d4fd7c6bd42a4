#include "ui/Panel.h"

#include <algorithm>
#include <utility>

namespace {

// The bounds of designBounds with anchors in a parent of size parentSize.
QRect AnchoredBounds(const QRect& designBounds, TAnchors anchors, QSize designSize,
                     QSize parentSize) {
    // One axis: a side anchored at both ends stretches, anchored at the far end only moves.
    auto axis = [](int start, int length, bool nearAnchor, bool farAnchor, int designExtent,
                   int extent) {
        const int growth = extent - designExtent;
        if (nearAnchor && farAnchor) {
            return std::pair(start, std::max(0, length + growth));
        }
        if (farAnchor) {
            return std::pair(start + growth, length);
        }
        return std::pair(start, length);
    };
    const auto [x, width] = axis(designBounds.x(), designBounds.width(), anchors & akLeft,
                                 anchors & akRight, designSize.width(), parentSize.width());
    const auto [y, height] = axis(designBounds.y(), designBounds.height(), anchors & akTop,
                                  anchors & akBottom, designSize.height(), parentSize.height());
    return QRect(x, y, width, height);
}

} // namespace

TAnchorLayout::TAnchorLayout(QSize designSize, QWidget* parent)
    : QLayout(parent), designSize_(designSize) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

TAnchorLayout::~TAnchorLayout() {
    for (const TEntry& entry : entries_) {
        delete entry.Item;
    }
}

void TAnchorLayout::AddWidget(QWidget* widget, const QRect& designBounds, TAnchors anchors) {
    addChildWidget(widget);
    entries_.push_back({new QWidgetItem(widget), designBounds, anchors});
    invalidate();
}

void TAnchorLayout::addItem(QLayoutItem* item) {
    entries_.push_back({item, item->geometry(), akLeft | akTop});
}

int TAnchorLayout::count() const {
    return static_cast<int>(entries_.size());
}

QLayoutItem* TAnchorLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? entries_[static_cast<size_t>(index)].Item : nullptr;
}

QLayoutItem* TAnchorLayout::takeAt(int index) {
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    QLayoutItem* item = entries_[static_cast<size_t>(index)].Item;
    entries_.erase(entries_.begin() + index);
    return item;
}

void TAnchorLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    for (const TEntry& entry : entries_) {
        const QRect bounds = AnchoredBounds(entry.Design, entry.Anchors, designSize_, rect.size())
                                 .translated(rect.topLeft());
        // Exact bounds, as designed: the widget's size policy and size hint play no part.
        if (QWidget* widget = entry.Item->widget()) {
            widget->setGeometry(bounds);
        } else {
            entry.Item->setGeometry(bounds);
        }
    }
}

QSize TAnchorLayout::sizeHint() const {
    return designSize_;
}

// Controls shrink or leave the panel when it is made smaller than its design; the splitters
// and the window set the limits.
QSize TAnchorLayout::minimumSize() const {
    return QSize(0, 0);
}

TPanel::TPanel(QSize designSize, QWidget* parent)
    : QWidget(parent), layout_(new TAnchorLayout(designSize, this)) {
    resize(designSize);
}

void TPanel::Place(QWidget* control, const QRect& designBounds, TAnchors anchors) {
    control->setParent(this);
    layout_->AddWidget(control, designBounds, anchors);
    control->setGeometry(designBounds);
}

/*
 * Keeps two image controls in step from outside them. zoom_ holds the factor, while the scroll
 * bars' values are the only record of the offset. A zoom change or a resized preview ends in
 * Layout, which fits the bars and then calls ScrollImages; a moved bar reaches ScrollImages
 * directly. Wheel turns come through an event filter on the pane, because the images do not take
 * the mouse.
 */
#include "ui/PreviewZoom.h"

#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include "ui/ImageControl.h"

namespace {
constexpr int WheelStep = 120; // angle of one notch of a wheel
} // namespace

TPreviewZoom::TPreviewZoom(TImage& picture, TImage& overlay, QObject* parent)
    : QObject(parent), picture_(picture), overlay_(overlay), pane_(picture.parentWidget()),
      horizontal_(new QScrollBar(Qt::Horizontal, picture.parentWidget())),
      vertical_(new QScrollBar(Qt::Vertical, picture.parentWidget())),
      corner_(new QWidget(picture.parentWidget())) {
    corner_->setAutoFillBackground(true);
    // Hidden explicitly, as a child would otherwise appear with its parent before Layout has
    // decided.
    corner_->hide();
    for (QScrollBar* bar : {horizontal_, vertical_}) {
        bar->hide();
        // Reachable by Tab while shown; the arrow and page keys scroll.
        bar->setFocusPolicy(Qt::TabFocus);
        connect(bar, &QScrollBar::valueChanged, this, &TPreviewZoom::ScrollImages);
    }
    picture_.installEventFilter(this);
    if (pane_ != nullptr) {
        pane_->installEventFilter(this);
    }
}

QPoint TPreviewZoom::Centre() const {
    const QSize room = picture_.VisibleSize();
    return {room.width() / 2, room.height() / 2};
}

void TPreviewZoom::ZoomIn() {
    SetZoomAt(zoom_ + 1, Centre());
}

void TPreviewZoom::ZoomOut() {
    SetZoomAt(zoom_ - 1, Centre());
}

void TPreviewZoom::ActualSize() {
    SetZoomAt(1, Centre());
}

void TPreviewZoom::PictureChanged() {
    // The bars' own values go back in, so the offset survives unless the new page's range is too
    // short for it.
    Layout(QPoint(horizontal_->value(), vertical_->value()));
}

void TPreviewZoom::SetZoomAt(int zoom, QPoint anchor) {
    zoom = std::clamp(zoom, 1, MaxZoom);
    // Also the way out at the limits: zooming out at 1 is clamped back to 1 and moves nothing.
    if (zoom == zoom_) {
        return;
    }
    // The page's pixel under anchor, in page pixels, stays under anchor.
    const QPoint origin = picture_.PictureOrigin();
    // Must be worked out before zoom_ changes. From zoom 2 to 3 at anchor 101, with the origin at
    // 0, x is 50.5 and the new offset 151 - 101 = 50; whole-number division would give 49.
    const double x = double(anchor.x() - origin.x()) / zoom_;
    const double y = double(anchor.y() - origin.y()) / zoom_;
    zoom_ = zoom;
    Layout(QPoint(int(x * zoom) - anchor.x(), int(y * zoom) - anchor.y()));
}

void TPreviewZoom::Layout(QPoint scroll) {
    picture_.SetZoom(zoom_);
    overlay_.SetZoom(zoom_);
    const QSize page = picture_.ZoomedSize();
    const QRect area = picture_.geometry();
    const int barWidth = vertical_->sizeHint().width();
    const int barHeight = horizontal_->sizeHint().height();
    // A bar takes room from the other axis, which may then need its own bar too.
    bool wide = false;
    bool tall = false;
    if (zoom_ > 1 && !page.isEmpty()) {
        // The second pass is for a vertical bar found first. With 16-pixel bars, a 512 x 512 page
        // in a 520 x 500 area needs only the vertical bar at first; that leaves 504 across, so the
        // second pass adds the horizontal one.
        for (int pass = 0; pass < 2; ++pass) {
            wide = page.width() > area.width() - (tall ? barWidth : 0);
            tall = page.height() > area.height() - (wide ? barHeight : 0);
        }
    }
    const QSize reserved(tall ? barWidth : 0, wide ? barHeight : 0);
    const QSize room = (area.size() - reserved).expandedTo(QSize(0, 0));

    // The ranges and values below change one at a time; with signals held, the images are not
    // scrolled to a half-set state, and the closing ScrollImages call passes on the result.
    const QSignalBlocker holdHorizontal(horizontal_);
    const QSignalBlocker holdVertical(vertical_);
    horizontal_->setRange(0, wide ? page.width() - room.width() : 0);
    vertical_->setRange(0, tall ? page.height() - room.height() : 0);
    horizontal_->setPageStep(std::max(1, room.width()));
    vertical_->setPageStep(std::max(1, room.height()));
    horizontal_->setSingleStep(zoom_ * 8);
    vertical_->setSingleStep(zoom_ * 8);
    // Set after the ranges, which clamp it: a negative offset becomes 0, and an axis without a bar
    // has only 0.
    horizontal_->setValue(scroll.x());
    vertical_->setValue(scroll.y());
    horizontal_->setGeometry(area.left(), area.bottom() + 1 - barHeight, room.width(), barHeight);
    vertical_->setGeometry(area.right() + 1 - barWidth, area.top(), barWidth, room.height());
    corner_->setGeometry(area.right() + 1 - barWidth, area.bottom() + 1 - barHeight, barWidth,
                         barHeight);
    horizontal_->setVisible(wide);
    vertical_->setVisible(tall);
    corner_->setVisible(wide && tall);
    horizontal_->raise();
    vertical_->raise();
    corner_->raise();
    picture_.SetReserved(reserved);
    overlay_.SetReserved(reserved);
    ScrollImages();
}

void TPreviewZoom::ScrollImages() {
    const QPoint scroll(horizontal_->value(), vertical_->value());
    picture_.SetScroll(scroll);
    overlay_.SetScroll(scroll);
}

bool TPreviewZoom::eventFilter(QObject* watched, QEvent* event) {
    // Only the two events below say anything of the images: while the pane is destroyed, its
    // other events may come after the images are gone.
    if (event->type() == QEvent::Resize && watched == &picture_) {
        PictureChanged();
    } else if (event->type() == QEvent::Wheel && watched == pane_) {
        // The images let the mouse through to their pane; only turns over the preview count.
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint at = wheel->position().toPoint() - picture_.pos();
        if (!picture_.rect().contains(at)) {
            return false;
        }
        if ((wheel->modifiers() & Qt::ControlModifier) != 0) {
            wheelAngle_ += wheel->angleDelta().y();
            // Division rounds toward zero and the rest is kept: three turns of 50 make one step
            // and leave 30.
            const int steps = wheelAngle_ / WheelStep;
            wheelAngle_ -= steps * WheelStep;
            if (steps != 0) {
                SetZoomAt(zoom_ + steps, at);
            }
            return true;
        }
        // Shift turns a vertical wheel into a horizontal one, as in scroll areas.
        QPoint delta = wheel->angleDelta();
        if ((wheel->modifiers() & Qt::ShiftModifier) != 0 && delta.x() == 0) {
            delta = QPoint(delta.y(), 0);
        }
        bool used = false;
        if (vertical_->isVisible() && delta.y() != 0) {
            // One notch moves three single steps, 48 pixels at zoom 2. Multiplying before dividing
            // keeps small turns: an angle of 15 still moves 6.
            vertical_->setValue(vertical_->value() -
                                delta.y() * 3 * vertical_->singleStep() / WheelStep);
            used = true;
        }
        if (horizontal_->isVisible() && delta.x() != 0) {
            horizontal_->setValue(horizontal_->value() -
                                  delta.x() * 3 * horizontal_->singleStep() / WheelStep);
            used = true;
        }
        // False passes a turn that moved no bar on to the pane.
        return used;
    }
    return QObject::eventFilter(watched, event);
}

/*
 * Shows a page and its outline as two stacked images that fill the widget, with scroll bars laid
 * over their edges. Show, a resize and a zoom change all pass through Layout, which fits the bars
 * and ends in ScrollImages; a moved bar calls ScrollImages alone. The bars' values are the only
 * record of the offset, and both images are given the same zoom, reserved edge and offset. Mouse
 * presses are turned back into page pixels by PagePixelAt, which relies on that same layout.
 */
#include "ui/TexturePreview.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include "ui/ImageControl.h"

namespace {
constexpr int WheelStep = 120; // angle of one notch of a wheel
} // namespace

TTexturePreview::TTexturePreview(QWidget* parent)
    : QWidget(parent), picture_(new TImage(this)), outline_(new TImage(this)),
      horizontal_(new QScrollBar(Qt::Horizontal, this)),
      vertical_(new QScrollBar(Qt::Vertical, this)), corner_(new QWidget(this)) {
    outline_->SetTransparent(true);
    corner_->setAutoFillBackground(true);
    corner_->hide();
    for (QScrollBar* bar : {horizontal_, vertical_}) {
        bar->hide();
        // Reachable by Tab while shown; the arrow and page keys scroll.
        bar->setFocusPolicy(Qt::TabFocus);
        connect(bar, &QScrollBar::valueChanged, this, &TTexturePreview::ScrollImages);
    }
}

void TTexturePreview::Show(TBitmapHandle picture, TBitmapHandle outline) {
    picture_->SetPicture(std::move(picture));
    outline_->SetPicture(std::move(outline));
    // Zoom and offset carry over to the new picture; Layout cuts the offset down when the new page
    // is smaller.
    LayoutKeepingScroll();
}

void TTexturePreview::Clear() {
    picture_->SetPicture(nullptr);
    outline_->SetPicture(nullptr);
}

QPoint TTexturePreview::Centre() const {
    const QSize room = picture_->VisibleSize();
    return {room.width() / 2, room.height() / 2};
}

void TTexturePreview::ZoomIn() {
    SetZoomAt(zoom_ + 1, Centre());
}

void TTexturePreview::ZoomOut() {
    SetZoomAt(zoom_ - 1, Centre());
}

void TTexturePreview::ActualSize() {
    SetZoomAt(1, Centre());
}

int TTexturePreview::FitZoom(QSize page, QSize room) {
    // An empty page would otherwise divide by zero below.
    if (page.isEmpty()) {
        return 1;
    }
    // Whole-number division rounds down, so the page fits on both axes: 256 x 128 in 800 x 600
    // gives 3 and 4, hence 3. A page larger than the room gives 0, raised to 1, and a tiny one
    // stops at MaxZoom.
    return std::clamp(std::min(room.width() / page.width(), room.height() / page.height()), 1,
                      MaxZoom);
}

void TTexturePreview::Fit() {
    // The page at 1:1, whatever the zoom shown.
    const QSize page = picture_->ZoomedSize() / zoom_;
    // The full size is the right room, with no bars taken off: a zoom above 1 chosen here fits
    // inside it, and Layout shows no bars at 1.
    SetZoomAt(FitZoom(page, size()), Centre());
}

void TTexturePreview::SetZoomAt(int zoom, QPoint anchor) {
    zoom = std::clamp(zoom, 1, MaxZoom);
    if (zoom == zoom_) {
        return;
    }
    // The page's pixel under anchor, in page pixels, stays under anchor.
    const QPoint origin = picture_->PictureOrigin();
    // Uses the old zoom and origin, so it must come before zoom_ changes. From zoom 1 to 2 at
    // anchor 100, with the origin at 0, x is 100 and the offset 200 - 100 = 100, which puts that
    // pixel back at 100.
    const double x = double(anchor.x() - origin.x()) / zoom_;
    const double y = double(anchor.y() - origin.y()) / zoom_;
    zoom_ = zoom;
    Layout(QPoint(int(x * zoom) - anchor.x(), int(y * zoom) - anchor.y()));
    // Sent after Layout, so a receiver finds the new layout in place; a request clamped to the
    // present zoom sends nothing.
    emit ZoomChanged(zoom_);
}

void TTexturePreview::LayoutKeepingScroll() {
    Layout(QPoint(horizontal_->value(), vertical_->value()));
}

void TTexturePreview::Layout(QPoint scroll) {
    picture_->SetZoom(zoom_);
    outline_->SetZoom(zoom_);
    const QSize page = picture_->ZoomedSize();
    const QRect area = rect();
    const int barWidth = vertical_->sizeHint().width();
    const int barHeight = horizontal_->sizeHint().height();
    // A bar takes room from the other axis, which may then need its own bar too.
    bool wide = false;
    bool tall = false;
    if (zoom_ > 1 && !page.isEmpty()) {
        // Two passes, because the vertical bar may be what makes the page too wide. With 16-pixel
        // bars, a 490 x 600 page in a 500 x 400 area is not wide at first, but is once only 484
        // remain.
        for (int pass = 0; pass < 2; ++pass) {
            wide = page.width() > area.width() - (tall ? barWidth : 0);
            tall = page.height() > area.height() - (wide ? barHeight : 0);
        }
    }
    const QSize reserved(tall ? barWidth : 0, wide ? barHeight : 0);
    // Kept from going negative when the preview is smaller than a bar.
    const QSize room = (area.size() - reserved).expandedTo(QSize(0, 0));

    // Holds valueChanged until the function ends, so that ScrollImages runs once, on finished
    // ranges and values.
    const QSignalBlocker holdHorizontal(horizontal_);
    const QSignalBlocker holdVertical(vertical_);
    // The largest offset brings the page's far edge to the room's edge: a 490-wide page in a room
    // of 484 scrolls by at most 6.
    horizontal_->setRange(0, wide ? page.width() - room.width() : 0);
    vertical_->setRange(0, tall ? page.height() - room.height() : 0);
    horizontal_->setPageStep(std::max(1, room.width()));
    vertical_->setPageStep(std::max(1, room.height()));
    horizontal_->setSingleStep(zoom_ * 8);
    vertical_->setSingleStep(zoom_ * 8);
    // Needs the new range in place, since the bar clamps the wanted offset to it.
    horizontal_->setValue(scroll.x());
    vertical_->setValue(scroll.y());
    // QRect's bottom() and right() name the last pixel inside, hence the + 1.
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
    picture_->SetReserved(reserved);
    outline_->SetReserved(reserved);
    ScrollImages();
}

void TTexturePreview::ScrollImages() {
    const QPoint scroll(horizontal_->value(), vertical_->value());
    picture_->SetScroll(scroll);
    outline_->SetScroll(scroll);
}

void TTexturePreview::resizeEvent(QResizeEvent* event) {
    // Both images must cover the whole preview, as PagePixelAt takes a point of the preview for a
    // point of the picture.
    picture_->setGeometry(rect());
    outline_->setGeometry(rect());
    LayoutKeepingScroll();
    QWidget::resizeEvent(event);
}

std::optional<QPoint> TTexturePreview::PagePixelAt(QPoint point) const {
    const QSize page = picture_->ZoomedSize();
    const QSize room = picture_->VisibleSize();
    // This check drops points outside the part shown; the later one drops points beside a page
    // smaller than that part.
    if (page.isEmpty() || point.x() < 0 || point.y() < 0 || point.x() >= room.width() ||
        point.y() >= room.height()) {
        return std::nullopt;
    }
    // The images fill the preview, so a point of the preview is a point of the picture.
    const QPoint offset = point - picture_->PictureOrigin();
    // Negative offsets must go before the division, which rounds toward zero: at zoom 4, -3 would
    // pass for pixel 0. An offset of 11 is pixel 2.
    if (offset.x() < 0 || offset.y() < 0 || offset.x() >= page.width() ||
        offset.y() >= page.height()) {
        return std::nullopt;
    }
    return QPoint(offset.x() / zoom_, offset.y() / zoom_);
}

void TTexturePreview::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        if (const std::optional<QPoint> pixel = PagePixelAt(event->position().toPoint())) {
            event->accept();
            emit PageClicked(pixel->x(), pixel->y());
            return;
        }
    }
    // Other buttons and presses off the page get the default handling, which lets the parent have
    // them.
    QWidget::mousePressEvent(event);
}

void TTexturePreview::wheelEvent(QWheelEvent* wheel) {
    // The images let the mouse through to the preview, so the point is the images' too.
    const QPoint at = wheel->position().toPoint();
    if ((wheel->modifiers() & Qt::ControlModifier) != 0) {
        wheelAngle_ += wheel->angleDelta().y();
        // Fine turns add up until they make a notch: two of 80 give one step and leave 40 for the
        // next.
        const int steps = wheelAngle_ / WheelStep;
        wheelAngle_ -= steps * WheelStep;
        if (steps != 0) {
            SetZoomAt(zoom_ + steps, at);
        }
        // Accepted even when no full step was reached, so a Ctrl turn does not scroll anything
        // behind the preview.
        wheel->accept();
        return;
    }
    // Shift turns a vertical wheel into a horizontal one, as in scroll areas.
    QPoint delta = wheel->angleDelta();
    if ((wheel->modifiers() & Qt::ShiftModifier) != 0 && delta.x() == 0) {
        delta = QPoint(delta.y(), 0);
    }
    bool used = false;
    if (vertical_->isVisible() && delta.y() != 0) {
        // A positive angle lowers the value, which moves the view up. One notch is three single
        // steps, or 24 page pixels at any zoom.
        vertical_->setValue(vertical_->value() -
                            delta.y() * 3 * vertical_->singleStep() / WheelStep);
        used = true;
    }
    if (horizontal_->isVisible() && delta.x() != 0) {
        horizontal_->setValue(horizontal_->value() -
                              delta.x() * 3 * horizontal_->singleStep() / WheelStep);
        used = true;
    }
    // An unused turn goes on to the window, as over any other control.
    wheel->setAccepted(used);
}

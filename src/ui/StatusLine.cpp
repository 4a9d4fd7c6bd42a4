#include "ui/StatusLine.h"

#include <QLabel>
#include <QPainter>

TTextField::TTextField(const QString& widest, QWidget* parent)
    : QWidget(parent),
      size_(fontMetrics().horizontalAdvance(widest) + 8, fontMetrics().height() + 2),
      repaint_([this] { update(); }, this) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The field paints all of its rectangle itself: a new text repaints the field alone, not
    // the status bar and the window behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TTextField::setText(const QString& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    // A text after a quiet spell shows at once; texts that come faster than frames show the
    // last of them once a frame.
    repaint_.Request();
}

QSize TTextField::sizeHint() const {
    return size_;
}

void TTextField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().color(QPalette::WindowText));
    // One line from a point on its baseline, centred vertically: no layout of a box of text.
    const QFontMetrics metrics = fontMetrics();
    painter.drawText(QPoint(4, (height() - metrics.height()) / 2 + metrics.ascent()), text_);
}

TStatusLine::TStatusLine(QWidget* parent)
    : QStatusBar(parent), notice_(new QLabel),
      pixel_(new TTextField(QStringLiteral("255, 255 (0-255: 255, 255)  #FFFFFF  index 255"))),
      zoom_(new QLabel) {
    // A confirmation covers the notice while it shows.
    addWidget(notice_, 1);
    pixel_->setToolTip(QStringLiteral("The pixel under the mouse"));
    zoom_->setToolTip(QStringLiteral("Zoom"));
    // Room for "800%" so that the field does not jump as the zoom changes.
    zoom_->setMinimumWidth(zoom_->fontMetrics().horizontalAdvance(QStringLiteral("8888%")));
    zoom_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    addPermanentWidget(pixel_);
    addPermanentWidget(zoom_);
    SetZoom(1);
    SetPixel(QString());
}

void TStatusLine::ShowConfirmation(const QString& text) {
    showMessage(text, ConfirmationMilliseconds);
}

void TStatusLine::SetZoom(int zoom) {
    zoom_->setText(QString::number(zoom * 100) + QLatin1Char('%'));
}

void TStatusLine::SetPixel(const QString& text) {
    pixel_->setText(text);
    // Shown only over the page, so that confirmations have the room otherwise; it shows and
    // hides as the mouse enters and leaves the page, not on every move.
    if (pixel_->isVisibleTo(this) == text.isEmpty()) {
        pixel_->setVisible(!text.isEmpty());
    }
}

void TStatusLine::SetNotice(const QString& text) {
    notice_->setText(text);
}

QString TStatusLine::Notice() const {
    return notice_->text();
}

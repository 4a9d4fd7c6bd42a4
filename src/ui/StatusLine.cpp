#include "ui/StatusLine.h"

#include <QLabel>

TStatusLine::TStatusLine(QWidget* parent)
    : QStatusBar(parent), notice_(new QLabel), pixel_(new QLabel), zoom_(new QLabel) {
    // A confirmation covers the notice while it shows.
    addWidget(notice_, 1);
    pixel_->setToolTip(QStringLiteral("The pixel under the mouse"));
    zoom_->setToolTip(QStringLiteral("Zoom"));
    // Room for "800%" so that the field does not jump as the zoom changes.
    zoom_->setMinimumWidth(zoom_->fontMetrics().horizontalAdvance(QStringLiteral("8888%")));
    zoom_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room for the widest read-out, so that moving the mouse never lays the bar out again.
    pixel_->setMinimumWidth(pixel_->fontMetrics().horizontalAdvance(
        QStringLiteral("255, 255 (0-255: 255, 255)  #FFFFFF  index 255")));
    addPermanentWidget(pixel_);
    addPermanentWidget(zoom_);
    SetZoom(1);
}

void TStatusLine::ShowConfirmation(const QString& text) {
    showMessage(text, ConfirmationMilliseconds);
}

void TStatusLine::SetZoom(int zoom) {
    zoom_->setText(QString::number(zoom * 100) + QLatin1Char('%'));
}

void TStatusLine::SetPixel(const QString& text) {
    pixel_->setText(text);
}

void TStatusLine::SetNotice(const QString& text) {
    notice_->setText(text);
}

QString TStatusLine::Notice() const {
    return notice_->text();
}

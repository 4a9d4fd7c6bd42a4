/*
 * Fills the bar's fields with text. The labels start without a parent; addPermanentWidget hands
 * them to the bar, which then owns them.
 */
#include "ui/StatusLine.h"

#include <QLabel>

TStatusLine::TStatusLine(QWidget* parent)
    : QStatusBar(parent), pixel_(new QLabel), zoom_(new QLabel) {
    pixel_->setToolTip(QStringLiteral("The pixel under the mouse"));
    zoom_->setToolTip(QStringLiteral("Zoom"));
    // Room for "800%" so that the field does not jump as the zoom changes.
    zoom_->setMinimumWidth(zoom_->fontMetrics().horizontalAdvance(QStringLiteral("8888%")));
    zoom_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    addPermanentWidget(pixel_);
    addPermanentWidget(zoom_);
    // Gives the zoom field its text, 100%, before any zoom change is reported.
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

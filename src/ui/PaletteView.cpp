/*
 * Draws a palette as a grid of swatches, with the entries a texture uses filling their cells, and
 * reports the one under the mouse. Show stores the colours and the used marks, and painting and
 * hit testing work from these. Both take their geometry from Cell, so swatch and mouse position
 * agree at any widget size.
 */
#include "ui/PaletteView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

#include "imaging/Palette.h"
#include "platform/MemoryStream.h"

namespace {
constexpr int Rows = TPaletteView::Entries / TPaletteView::Columns;
constexpr int SmallestCell = 5;
constexpr int PreferredCell = 8;
} // namespace

TPaletteView::TPaletteView(QWidget* parent) : QWidget(parent) {
    // Without tracking, move events would come only while a button is held.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

QSize TPaletteView::sizeHint() const {
    // The 2 is a border of one pixel on each side, which Cell takes off again.
    return {Columns * PreferredCell + 2, Rows * PreferredCell + 2};
}

QSize TPaletteView::minimumSizeHint() const {
    return {Columns * SmallestCell + 2, Rows * SmallestCell + 2};
}

void TPaletteView::Show(const TMemoryStream& palette, const TMemoryStream& pixels) {
    const uint8_t* rgb = palette.Memory();
    // A palette that is too short shows as all black instead of being read past its end.
    const bool whole = palette.Size() >= imaging::PaletteBytes;
    for (int i = 0; i < Entries; ++i) {
        colours_[static_cast<size_t>(i)] =
            whole ? qRgb(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]) : qRgb(0, 0, 0);
    }
    used_.fill(false);
    const uint8_t* index = pixels.Memory();
    for (int64_t i = 0; i < pixels.Size(); ++i) {
        used_[index[i]] = true;
    }
    shown_ = true;
    update();
}

void TPaletteView::Clear() {
    shown_ = false;
    // A hover kept from the old palette would be outlined again at the next Show.
    hovered_ = -1;
    update();
}

int TPaletteView::Cell() const {
    // The tighter direction sets the size, which keeps cells square. It is at least 1, because
    // SwatchAt divides by it.
    return std::max(1, std::min((width() - 2) / Columns, (height() - 2) / Rows));
}

QRect TPaletteView::SwatchRect(int index) const {
    const int cell = Cell();
    return {1 + (index % Columns) * cell, 1 + (index / Columns) * cell, cell, cell};
}

int TPaletteView::SwatchAt(QPoint point) const {
    if (!shown_) {
        return -1;
    }
    const int cell = Cell();
    const int column = (point.x() - 1) / cell;
    const int row = (point.y() - 1) / cell;
    // The border is tested on the point itself: division rounds towards zero, so x = 0 with a cell
    // of 8 gives column 0 and not -1.
    if (point.x() < 1 || point.y() < 1 || column >= Columns || row >= Rows) {
        return -1;
    }
    return row * Columns + column;
}

QString TPaletteView::SwatchText(int index) const {
    const QRgb colour = Colour(index);
    // The mask drops the alpha byte and the padding keeps leading zeros: pure blue reads "0000FF".
    const QString hex =
        QString::number(colour & 0xFFFFFFu, 16).rightJustified(6, QLatin1Char('0')).toUpper();
    return QStringLiteral("Index %1: #%2 (%3, %4, %5), %6")
        .arg(index)
        .arg(hex)
        .arg(qRed(colour))
        .arg(qGreen(colour))
        .arg(qBlue(colour))
        .arg(IsUsed(index) ? QStringLiteral("used") : QStringLiteral("not used"));
}

void TPaletteView::paintEvent(QPaintEvent*) {
    if (!shown_) {
        return;
    }
    QPainter painter(this);
    const int cell = Cell();
    // An unused entry shows as a smaller swatch in the middle of its cell.
    const int inset = std::max(1, cell / 4);
    for (int i = 0; i < Entries; ++i) {
        const QRect whole = SwatchRect(i);
        const QColor colour = QColor::fromRgb(Colour(i));
        if (IsUsed(i)) {
            painter.fillRect(whole, colour);
        } else {
            // A cell of 8 has an inset of 2, which leaves a square of 4.
            painter.fillRect(whole.adjusted(inset, inset, -inset, -inset), colour);
        }
    }
    if (hovered_ >= 0) {
        painter.setPen(palette().color(QPalette::Highlight));
        // drawRect's outline reaches one pixel beyond the given size, so 1 is taken off to stay
        // inside the cell.
        painter.drawRect(SwatchRect(hovered_).adjusted(0, 0, -1, -1));
    }
}

void TPaletteView::mouseMoveEvent(QMouseEvent* event) {
    const int index = SwatchAt(event->position().toPoint());
    // Moves within one swatch cause no repaint and no signal. Leaving the swatches for the border
    // sends -1 with an empty text.
    if (index != hovered_) {
        hovered_ = index;
        const QString text = index >= 0 ? SwatchText(index) : QString();
        if (index >= 0) {
            QToolTip::showText(event->globalPosition().toPoint(), text, this, SwatchRect(index));
        } else {
            QToolTip::hideText();
        }
        update();
        emit Hovered(index, text);
    }
    QWidget::mouseMoveEvent(event);
}

void TPaletteView::leaveEvent(QEvent* event) {
    // Sent only if a swatch was hovered, so listeners do not get -1 twice.
    if (hovered_ >= 0) {
        hovered_ = -1;
        update();
        emit Hovered(-1, QString());
    }
    QWidget::leaveEvent(event);
}

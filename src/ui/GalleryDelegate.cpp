#include "ui/GalleryDelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include "ui/GalleryModel.h"

namespace {

// A cell's inner margin (above the thumbnail, either side of the caption), and the gap between
// the thumbnail and the caption.
constexpr int TextMargin = 4;
constexpr int ThumbnailGap = 3;
// Caption lines kept: every texture's first line of a large install, and the few shared ones.
constexpr int KeptLines = 8192;

} // namespace

TGalleryDelegate::TGalleryDelegate(QSize cell, int thumbnail, QObject* parent)
    : QStyledItemDelegate(parent), cell_(cell), thumbnail_(thumbnail), lines_(KeptLines) {}

QSize TGalleryDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return cell_;
}

const QStaticText& TGalleryDelegate::Line(const QString& text, bool first,
                                          const QFont& font) const {
    if (font != linesFont_) {
        lines_.clear();
        linesFont_ = font;
    }
    // The first line and the others are shortened differently: the key tells them apart.
    const QString key = first ? QStringLiteral("1") + text : QStringLiteral("2") + text;
    if (const QStaticText* line = lines_.object(key)) {
        return *line;
    }
    const QFontMetrics metrics(font);
    auto* line = new QStaticText(metrics.elidedText(text, first ? Qt::ElideMiddle : Qt::ElideRight,
                                                    cell_.width() - 2 * TextMargin));
    line->setTextFormat(Qt::PlainText);
    line->setPerformanceHint(QStaticText::AggressiveCaching);
    line->prepare(QTransform(), font);
    lines_.insert(key, line);
    return *lines_.object(key);
}

void TGalleryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const QRect cell = option.rect;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QPalette::ColorGroup group =
        !option.state.testFlag(QStyle::State_Enabled) ? QPalette::Disabled
        : option.state.testFlag(QStyle::State_Active) ? QPalette::Active
                                                      : QPalette::Inactive;
    painter->save();
    if (selected) {
        painter->fillRect(cell, option.palette.brush(group, QPalette::Highlight));
    } else if (const QVariant ground = index.data(Qt::BackgroundRole); ground.isValid()) {
        painter->fillRect(cell, ground.value<QBrush>());
    } else if (index.data(TGalleryModel::FileNumberRole).toInt() % 2 == 1) {
        // Every other file on the alternate ground: where one file ends and the next begins.
        painter->fillRect(cell, option.palette.brush(group, QPalette::AlternateBase));
    }

    const QPixmap thumbnail = index.data(Qt::DecorationRole).value<QPixmap>();
    const QRect square(cell.left() + (cell.width() - thumbnail_) / 2, cell.top() + TextMargin,
                       thumbnail_, thumbnail_);
    if (!thumbnail.isNull()) {
        QRect picture(QPoint(), thumbnail.size().scaled(square.size(), Qt::KeepAspectRatio));
        picture.moveCenter(square.center());
        painter->drawPixmap(picture, thumbnail);
    }

    painter->setFont(option.font);
    painter->setPen(
        option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    const int lineHeight = QFontMetrics(option.font).height();
    int y = square.bottom() + 1 + ThumbnailGap;
    const QStringList lines = index.data(Qt::DisplayRole).toString().split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size() && y + lineHeight <= cell.bottom() + 1; ++i) {
        const QStaticText& line = Line(lines[i], i == 0, option.font);
        const int width = static_cast<int>(line.size().width());
        painter->drawStaticText(QPoint(cell.left() + (cell.width() - width) / 2, y), line);
        y += lineHeight;
    }
    painter->restore();

    // The focus frame (shown once the keyboard moved it, as the style decides) goes round the
    // caption: some styles fill it faintly, which would tint the thumbnail.
    if (option.state.testFlag(QStyle::State_HasFocus)) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = QRect(cell.left() + 1, square.bottom() + 2, cell.width() - 2,
                           cell.bottom() - square.bottom() - 2);
        focus.state |= QStyle::State_Item;
        focus.backgroundColor =
            option.palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
        const QWidget* widget = option.widget;
        QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
}

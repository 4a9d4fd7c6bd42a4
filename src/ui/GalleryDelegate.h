#pragma once
// TGalleryDelegate: paints one gallery cell: the thumbnail centred in its square, the caption's
// lines centred below it (each on one line: the first, the texture's name, shortened in its
// middle so that its index stays; the others at their end), the cell's ground (the model's
// BackgroundRole, or the selection, else every other file's alternate ground, so that the files
// show as groups) and the focus frame. Every cell has the same size.
//
// A caption line is laid out once and kept (as QStaticText): laying text out again for every
// cell of every frame is what made scrolling costly.

#include <QCache>
#include <QFont>
#include <QStaticText>
#include <QStyledItemDelegate>

class TGalleryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // cell: the size of every cell; thumbnail: the side of the thumbnails' square.
    TGalleryDelegate(QSize cell, int thumbnail, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // A caption line as a cell shows it: laid out in font, shortened to the caption's width (the
    // first line in its middle, so that the texture's index at its end stays).
    const QStaticText& Line(const QString& text, bool first, const QFont& font) const;

private:
    QSize cell_;
    int thumbnail_;
    // Lines laid out, by their text; dropped when the font changes.
    mutable QCache<QString, QStaticText> lines_;
    mutable QFont linesFont_;
};

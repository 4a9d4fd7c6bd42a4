/*
 * Keeps a QImage made from the bitmap and paints it at the place and size that zoom, scroll and
 * reserved edges give. SetPicture and SetTransparent rebuild that image, whereas the other setters
 * change only the geometry and ask for a repaint. The image may point into the bitmap's memory, so
 * the two must be replaced together.
 */
#include "ui/ImageControl.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include "imaging/Palette.h"

TImage::TImage(QWidget* parent) : QWidget(parent) {
    // Mouse events pass to the widget beneath, so an image laid over another control does not take
    // its clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TImage::SetPicture(TBitmapHandle bitmap) {
    picture_ = std::move(bitmap);
    // Must follow the move at once: the old bitmap is released by it, and image_ may still point
    // into its memory.
    RebuildImage();
    update();
}

void TImage::SetTransparent(bool transparent) {
    transparent_ = transparent;
    RebuildImage();
    update();
}

void TImage::SetZoom(int zoom) {
    zoom_ = std::max(1, zoom);
    update();
}

void TImage::SetScroll(QPoint scroll) {
    scroll_ = scroll;
    update();
}

void TImage::SetReserved(QSize reserved) {
    reserved_ = reserved;
    update();
}

QSize TImage::ZoomedSize() const {
    return image_.isNull() ? QSize() : image_.size() * zoom_;
}

QSize TImage::VisibleSize() const {
    return (size() - reserved_).expandedTo(QSize(0, 0));
}

QPoint TImage::PictureOrigin() const {
    const QSize picture = ZoomedSize();
    // At 1:1 the whole control counts, without scroll or reserved edges. A larger picture gets a
    // negative origin and loses both sides equally: (100 - 256) / 2 = -78.
    if (zoom_ == 1) {
        return {(width() - picture.width()) / 2, (height() - picture.height()) / 2};
    }
    const QSize room = VisibleSize();
    auto axis = [](int extent, int length, int scroll) {
        // In a room of 300, a length of 256 starts at 22. A length of 512 with scroll 400 starts
        // at -212, as 512 - 300 is the furthest that still fills the room.
        return length <= extent ? (extent - length) / 2 : -std::clamp(scroll, 0, length - extent);
    };
    return {axis(room.width(), picture.width(), scroll_.x()),
            axis(room.height(), picture.height(), scroll_.y())};
}

void TImage::RebuildImage() {
    image_ = QImage();
    const TDibSection* dib = picture_.get();
    if (dib == nullptr || dib->Header.biWidth <= 0 || dib->Header.biHeight == 0) {
        return;
    }
    const int width = dib->Header.biWidth;
    const int height = std::abs(dib->Header.biHeight);
    const int stride = dib->Stride();
    // QImage does not check the size of the memory it is given, so a bitmap with too few bytes is
    // left unpainted.
    if (dib->Bits.size() < static_cast<size_t>(stride) * static_cast<size_t>(height)) {
        return;
    }
    if (dib->Header.biBitCount == 24) {
        image_ = QImage(dib->Bits.data(), width, height, stride, QImage::Format_BGR888);
    } else if (dib->Header.biBitCount == 8) {
        image_ = QImage(dib->Bits.data(), width, height, stride, QImage::Format_Indexed8);
        QList<QRgb> colours;
        const size_t entries = dib->ColorTable.size() / 4;
        colours.reserve(imaging::PaletteEntries);
        for (size_t i = 0; i < entries && i < size_t{imaging::PaletteEntries}; ++i) {
            // Each entry is four bytes, in the order blue, green, red and one unused here.
            const uint8_t* quad = &dib->ColorTable[i * 4];
            colours.append(qRgb(quad[2], quad[1], quad[0]));
        }
        while (colours.size() < imaging::PaletteEntries) {
            colours.append(qRgb(0, 0, 0));
        }
        // Goes by colour, not by index: other entries equal to entry 0 become clear too, including
        // the black ones added above when entry 0 is black.
        if (transparent_) {
            const QRgb key = colours[0];
            for (QRgb& colour : colours) {
                if (colour == key) {
                    colour = qRgba(0, 0, 0, 0);
                }
            }
        }
        image_.setColorTable(colours);
    }
    // A bottom-up bitmap (positive height) stores its last row first.
    if (!image_.isNull() && dib->Header.biHeight > 0) {
        image_ = image_.mirrored(false, true);
    }
}

void TImage::paintEvent(QPaintEvent*) {
    if (image_.isNull()) {
        return;
    }
    QPainter painter(this);
    const QPoint origin = PictureOrigin();
    if (zoom_ == 1) {
        painter.drawImage(origin, image_);
        return;
    }
    // Whole pixels: scaled without smoothing, each picture pixel a square of zoom pixels.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(origin, ZoomedSize()), image_);
}

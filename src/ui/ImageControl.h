#pragma once
// TImage: an image control that owns one preview bitmap and paints it at 1:1, centred in its
// bounds (never stretched). With Transparent set, pixels of the colour of the bitmap's colour-
// table entry 0 are not drawn, so a control below shows through them; the outline overlay
// over the texture preview works this way. The bitmap's memory is painted in place, without
// a copy.
//
// Zoom enlarges the picture by a whole factor, each pixel a square of that many pixels. A
// zoomed picture is centred where it fits; on an axis where it is larger than the room it may
// use (the control less Reserved, kept for scroll bars over the right and bottom edges) Scroll
// tells which part shows. At 1:1 the picture is centred, as ever.

#include <QImage>
#include <QWidget>

#include "imaging/PodUtils.h"

class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);

    // Takes ownership of bitmap and releases the previous one; null empties the image.
    void SetPicture(TBitmapHandle bitmap);
    const TDibSection* Picture() const { return picture_.get(); }

    void SetTransparent(bool transparent);
    bool Transparent() const { return transparent_; }

    void SetZoom(int zoom);
    int Zoom() const { return zoom_; }
    void SetScroll(QPoint scroll);
    void SetReserved(QSize reserved);
    // The picture's size as painted (empty without a picture).
    QSize ZoomedSize() const;
    // The room the picture may use: the control less the reserved edges.
    QSize VisibleSize() const;
    // The top-left corner of the painted picture in the control.
    QPoint PictureOrigin() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The picture as painted: a view of its memory (a null image when empty).
    void RebuildImage();

    TBitmapHandle picture_;
    QImage image_;
    bool transparent_ = false;
    int zoom_ = 1;
    QPoint scroll_;
    QSize reserved_{0, 0};
};

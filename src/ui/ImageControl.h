#pragma once
// TImage: an image control that owns one preview bitmap and paints it at 1:1, centred in its
// bounds (never stretched). With Transparent set, pixels of the colour of the bitmap's colour-
// table entry 0 are not drawn, so a control below shows through them; the outline overlay
// over the texture preview works this way. The bitmap's memory is painted in place, without
// a copy.

#include <QImage>
#include <QWidget>

#include "imaging/PodUtils.h"

class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);

    // Takes ownership of bitmap and releases the previous one; null empties the image.
    void SetPicture(HBITMAP bitmap);
    const TDibSection* Picture() const { return picture_.get(); }

    void SetTransparent(bool transparent);
    bool Transparent() const { return transparent_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The picture as painted: a view of its memory (a null image when empty).
    void RebuildImage();

    HBITMAP picture_;
    QImage image_;
    bool transparent_ = false;
};

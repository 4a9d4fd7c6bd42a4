#pragma once
// TTexturePreview: a texture page with the outline of one of its rectangles over it. The page
// (Picture) and the outline (Outline, which leaves its background transparent) fill the
// control and are each drawn centred, never stretched, so that outline pixel (c, r) lies on
// page pixel (c, r). Zoom enlarges both together by whole factors from 1 (1:1) to MaxZoom;
// while the enlarged page does not fit, scroll bars over the control's right and bottom edges
// show and scroll both. Ctrl+wheel over the preview zooms about the pointer and the wheel
// alone scrolls a page that does not fit; ZoomIn, ZoomOut and ActualSize zoom about the
// centre, and Fit zooms to the largest whole factor at which the page fits the preview. A left
// click on the page reports the page pixel under the mouse (PageClicked).
//
//   preview->Show(Pal8ToDib(pixels, palette, 256, 256), OutlineToDib(256, 256, edges));
//   preview->ZoomIn();                               // 2:1, the same part in the middle

#include <QPoint>
#include <QWidget>

#include <optional>

#include "imaging/PodUtils.h"

class QScrollBar;
class TImage;

class TTexturePreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int MaxZoom = 8;

    explicit TTexturePreview(QWidget* parent = nullptr);

    TImage* Picture() const { return picture_; }
    TImage* Outline() const { return outline_; }

    // Shows picture with outline over it (each may be null: none), at the zoom shown and
    // scrolled as far as the page allows.
    void Show(TBitmapHandle picture, TBitmapHandle outline);
    // Shows nothing; the zoom and the scroll bars stay as they are until the next Show or zoom.
    void Clear();

    int Zoom() const { return zoom_; }
    QScrollBar* HorizontalBar() const { return horizontal_; }
    QScrollBar* VerticalBar() const { return vertical_; }
    // Zooms to zoom (clamped to 1 ... MaxZoom), keeping the page's pixel at anchor (a point of
    // the preview) where it is.
    void SetZoomAt(int zoom, QPoint anchor);
    // The page pixel shown at point (of the preview), at the zoom and scroll shown; none where
    // no page pixel is shown (beside the page, under a scroll bar, or nothing shown).
    std::optional<QPoint> PagePixelAt(QPoint point) const;

    // The largest whole factor (1 ... MaxZoom) at which a page of size page fits room whole.
    static int FitZoom(QSize page, QSize room);

signals:
    // The user clicked page pixel (x, y) with the left button.
    void PageClicked(int x, int y);

signals:
    // The zoom factor changed.
    void ZoomChanged(int zoom);

public slots:
    void ZoomIn();
    void ZoomOut();
    void ActualSize();
    // Zooms the page shown to the largest whole factor at which it fits the preview whole.
    void Fit();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Shows or hides the bars for the zoomed page and gives both images the zoom and the part
    // shown; scroll is the wanted offset of that part (clamped to what the page allows).
    void Layout(QPoint scroll);
    // Layout with the part shown as it is.
    void LayoutKeepingScroll();
    void ScrollImages();
    QPoint Centre() const;

    TImage* picture_;
    TImage* outline_;
    QScrollBar* horizontal_;
    QScrollBar* vertical_;
    // Covers the page between the ends of the two bars.
    QWidget* corner_;
    int zoom_ = 1;
    int wheelAngle_ = 0; // of Ctrl+wheel turns not yet a whole step
};

#pragma once
// TPreviewZoom: enlarges the texture preview and its outline overlay together, by whole
// factors from 1 (1:1) to MaxZoom, and scrolls them together when the enlarged page is larger
// than its pane. The scroll bars lie over the preview's right and bottom edges, as children of
// its parent, and show only while a zoomed page does not fit. Ctrl+wheel over the preview
// zooms about the pointer, the wheel alone scrolls a page that does not fit; the window binds
// the keys to ZoomIn, ZoomOut and ActualSize, which zoom about the pane's centre.

#include <QObject>
#include <QPoint>
#include <QPointer>

class QScrollBar;
class TImage;

class TPreviewZoom : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxZoom = 8;

    TPreviewZoom(TImage& picture, TImage& overlay, QObject* parent = nullptr);

    int Zoom() const { return zoom_; }
    QScrollBar* HorizontalBar() const { return horizontal_; }
    QScrollBar* VerticalBar() const { return vertical_; }

    // Zooms to zoom (clamped to 1 ... MaxZoom), keeping the page's pixel at anchor (a point of
    // the preview control) where it is.
    void SetZoomAt(int zoom, QPoint anchor);

public slots:
    void ZoomIn();
    void ZoomOut();
    void ActualSize();
    // Fits the scroll bars to a new or changed picture, keeping the zoom.
    void PictureChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows or hides the bars for the zoomed page and gives both images the zoom and the part
    // shown; scroll is the wanted offset of that part (clamped to what the page allows).
    void Layout(QPoint scroll);
    void ScrollImages();
    QPoint Centre() const;

    TImage& picture_;
    TImage& overlay_;
    // The preview's pane, whose wheel events are watched; it outlives the images.
    QPointer<QWidget> pane_;
    QScrollBar* horizontal_;
    QScrollBar* vertical_;
    // Covers the page between the ends of the two bars.
    QWidget* corner_;
    int zoom_ = 1;
    int wheelAngle_ = 0; // of Ctrl+wheel turns not yet a whole step
};

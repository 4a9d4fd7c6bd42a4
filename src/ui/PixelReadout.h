#pragma once
// TPixelReadout: follows the mouse over the preview and shows, in the status bar, the page
// pixel under it: its x and y on the page and on the rectangles' 0-255 scale, its colour and,
// on a paletted page, its palette index ("12, 40 (0-255: 24, 80)  #A0B0C0  index 17"). The
// pixel is read from the document's content, a few bytes, at most once a frame: moves that
// come faster are read out together, the last of them when the frame ends.

#include <QObject>
#include <QPoint>

#include <functional>

#include "ui/FrameThrottle.h"

class TPodDocument;
class TStatusLine;
class TTexturePreview;

class TPixelReadout : public QObject {
    Q_OBJECT
public:
    // shownTexture: the index of the texture the preview shows, or -1.
    TPixelReadout(TTexturePreview& preview, TStatusLine& status, const TPodDocument& document,
                  std::function<int()> shownTexture);

    // The read-out of the pixel at point of the preview, or empty off the page.
    QString TextAt(QPoint point) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TTexturePreview& preview_;
    TStatusLine& status_;
    const TPodDocument& document_;
    std::function<int()> shownTexture_;
    // Where the mouse moved last over the preview, read out by readOut_.
    QPoint mouse_;
    TFrameThrottle readOut_;
};

/*
 * Turns mouse moves over the preview into a status bar text about the pixel under the pointer. An
 * event filter on the preview stores the latest position and requests a read-out; when the
 * throttle runs it, the position is mapped through the picture's origin and zoom to a texture
 * pixel, which is read from the document's content.
 */
#include "ui/PixelReadout.h"

#include <QEvent>
#include <QMouseEvent>

#include <algorithm>
#include <utility>

#include "textures/TexturePixel.h"
#include "ui/ImageControl.h"
#include "ui/PodDocument.h"
#include "ui/StatusLine.h"
#include "ui/TexturePreview.h"

// The preview becomes the parent and deletes this object with itself; the status line and the
// document are held by reference and must outlive it.
TPixelReadout::TPixelReadout(TTexturePreview& preview, TStatusLine& status,
                             const TPodDocument& document, std::function<int()> shownTexture)
    : QObject(&preview), preview_(preview), status_(status), document_(document),
      shownTexture_(std::move(shownTexture)),
      readOut_([this] { status_.SetPixel(TextAt(mouse_)); }, this) {
    // Without tracking, Qt sends move events only while a mouse button is held.
    preview_.setMouseTracking(true);
    preview_.installEventFilter(this);
}

QString TPixelReadout::TextAt(QPoint point) const {
    const int index = shownTexture_();
    const TImage* picture = preview_.Picture();
    if (index < 0 || !document_.HasTexture(index) || picture->Picture() == nullptr) {
        return {};
    }
    const TPodTexture& texture = document_.Texture(index);
    // The picture fills the preview, so a point of the preview is one of the picture.
    const QPoint offset = point - picture->PictureOrigin();
    const int zoom = std::max(1, picture->Zoom());
    // Tested before the division, which rounds toward zero: at zoom 4 an offset of -3 would give
    // column 0 instead of falling off the page.
    if (offset.x() < 0 || offset.y() < 0) {
        return {};
    }
    // At zoom 4, offset 13 lies in column 3.
    const int x = offset.x() / zoom;
    const int y = offset.y() / zoom;
    const TPodBdfStream& content = document_.Content();
    const std::optional<TTexturePixel> pixel =
        ReadTexturePixel(content.Memory(), content.Size(), texture, x, y);
    if (!pixel) {
        return {};
    }
    QString text = QString::asprintf(
        "%d, %d (0-255: %d, %d)  #%02X%02X%02X", x, y, RectangleScaleOf(x, texture.Width),
        RectangleScaleOf(y, texture.Height), pixel->Red, pixel->Green, pixel->Blue);
    if (pixel->Index) {
        text += QStringLiteral("  index ") + QString::number(*pixel->Index);
    }
    return text;
}

bool TPixelReadout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &preview_) {
        if (event->type() == QEvent::MouseMove) {
            mouse_ = static_cast<QMouseEvent*>(event)->position().toPoint();
            readOut_.Request();
        } else if (event->type() == QEvent::Leave) {
            // A read-out still pending would otherwise write its text after the line below has
            // emptied it.
            readOut_.Cancel();
            status_.SetPixel(QString());
        }
    }
    return QObject::eventFilter(watched, event);
}

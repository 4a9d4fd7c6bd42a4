#pragma once
// TStatusLine: the main window's status bar. Its left part shows a short confirmation for some
// seconds ("Saved demo_circuit.bl4") or, while there is none, why a command is not offered; its
// permanent fields on the right show the pixel under the mouse and the preview's zoom.
//
//   statusLine->ShowConfirmation("Exported demo_circuit.bl4.1.tga");
//   statusLine->SetZoom(2);                       // "200%"

#include <QStatusBar>

#include "ui/FrameThrottle.h"

class QLabel;

// A line of text of a fixed width that a new text only repaints: a label would also lay the
// status bar out again, on every mouse move of the pixel read-out. It repaints at most once a
// frame: text() is always the newest text, the field shows it within a frame.
class TTextField : public QWidget {
    Q_OBJECT
public:
    static constexpr int FrameMilliseconds = TFrameThrottle::FrameMilliseconds;

    // widest: the widest text it shows.
    explicit TTextField(const QString& widest, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QSize size_;
    TFrameThrottle repaint_;
};

class TStatusLine : public QStatusBar {
    Q_OBJECT
public:
    // How long a confirmation stays.
    static constexpr int ConfirmationMilliseconds = 5000;

    explicit TStatusLine(QWidget* parent = nullptr);

    TTextField* PixelField() const { return pixel_; }
    QLabel* ZoomField() const { return zoom_; }

    // Shows text for ConfirmationMilliseconds.
    void ShowConfirmation(const QString& text);
    // The zoom factor as a percentage.
    void SetZoom(int zoom);
    // The pixel under the mouse, or empty when it is over no page.
    void SetPixel(const QString& text);
    // What stands on the left while no confirmation shows (why Save is not offered), or empty.
    void SetNotice(const QString& text);
    QString Notice() const;

private:
    QLabel* notice_;
    TTextField* pixel_;
    QLabel* zoom_;
};

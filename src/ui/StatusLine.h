#pragma once
// TStatusLine: the main window's status bar. Its left part shows a short confirmation for some
// seconds ("Saved demo_circuit.bl4") or, while there is none, why a command is not offered; its
// permanent fields on the right show the pixel under the mouse and the preview's zoom.
//
//   statusLine->ShowConfirmation("Exported demo_circuit.bl4.1.tga");
//   statusLine->SetZoom(2);                       // "200%"

#include <QStatusBar>

class QLabel;

class TStatusLine : public QStatusBar {
    Q_OBJECT
public:
    // How long a confirmation stays.
    static constexpr int ConfirmationMilliseconds = 5000;

    explicit TStatusLine(QWidget* parent = nullptr);

    QLabel* PixelField() const { return pixel_; }
    QLabel* ZoomField() const { return zoom_; }

    // Shows text for ConfirmationMilliseconds.
    void ShowConfirmation(const QString& text);
    // The zoom factor as a percentage.
    void SetZoom(int zoom);
    // The pixel under the mouse, or empty when it is over no page.
    void SetPixel(const QString& text);

private:
    QLabel* pixel_;
    QLabel* zoom_;
};

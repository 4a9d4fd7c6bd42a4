#pragma once
// TCompareView: a texture beside its stock version. Both files are read from disk and compared
// (CompareDataFiles); the view shows the stock picture, the current one (Blink alternates it
// with the stock one in place, so that small changes catch the eye) and the difference picture
// (changed pixels shown, the rest faded), with the count of changed pixels. The files are let
// go of once the pictures are made.

#include <QDialog>
#include <QImage>

#include <cstdint>

class QCheckBox;
class QLabel;
class QTimer;

class TCompareView : public QDialog {
    Q_OBJECT
public:
    // The blink's half period.
    static constexpr int BlinkMilliseconds = 500;

    // Raises the loaders' errors, naming the file, and EStreamError when the file has no
    // texture at index.
    TCompareView(const QString& stockPath, const QString& currentPath, int texture,
                 QWidget* parent = nullptr);

    QLabel* StockImage = nullptr;
    QLabel* CurrentImage = nullptr;
    QLabel* DifferenceImage = nullptr;
    // Above the current picture's place: "Current", or "Stock" while the blink shows it there.
    QLabel* CurrentCaption = nullptr;
    QLabel* CountLabel = nullptr;
    QCheckBox* BlinkBox = nullptr;

    // The changed pixels and palette entries, as the comparison counted them.
    int64_t ChangedPixels() const { return changedPixels_; }
    // Whether the current picture's place shows the stock picture (mid-blink).
    bool ShowsStockInPlace() const { return showingStock_; }
    // One blink step (the timer's).
    void Blink();

private:
    void ShowCurrent(bool stock);

    QImage stock_;
    QImage current_;
    QTimer* blinkTimer_;
    int64_t changedPixels_ = 0;
    bool showingStock_ = false;
};

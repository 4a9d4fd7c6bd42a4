#pragma once
// TPaletteView: the 256 colours of a paletted texture's palette as swatches, 16 to a row, index
// 0 top left. The swatches of the entries the texture's pixels use are drawn whole, the others
// smaller, so the user sees which colours the texture draws with. Pointing at a swatch tells its
// index and colour (tooltip, and Hovered for the status bar). Empty (nothing drawn) until a
// palette is shown.
//
//   view->Show(palette, pixels);   // 768 palette bytes, the texture's index bytes
//   view->SwatchText(12)           // "Index 12: #F8A040 (248, 160, 64), used"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>

class TMemoryStream;

class TPaletteView : public QWidget {
    Q_OBJECT
public:
    static constexpr int Entries = 256;
    static constexpr int Columns = 16;

    explicit TPaletteView(QWidget* parent = nullptr);

    // Shows palette (768 bytes, RGB) with the entries used by pixels (one index a byte) marked.
    void Show(const TMemoryStream& palette, const TMemoryStream& pixels);
    void Clear();
    bool IsEmpty() const { return !shown_; }

    QRgb Colour(int index) const { return colours_.at(static_cast<size_t>(index)); }
    bool IsUsed(int index) const { return used_.at(static_cast<size_t>(index)); }
    // The entry whose swatch lies at point (of the view), or -1.
    int SwatchAt(QPoint point) const;
    // Where the swatch of entry index lies.
    QRect SwatchRect(int index) const;
    // "Index 12: #F8A040 (248, 160, 64), used" or "..., not used".
    QString SwatchText(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The pointer is over the swatch of entry index (its SwatchText), or over none (-1, "").
    void Hovered(int index, const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The side of one swatch: the view's room shared by 16 rows and columns.
    int Cell() const;

    std::array<QRgb, Entries> colours_{};
    std::array<bool, Entries> used_{};
    bool shown_ = false;
    int hovered_ = -1;
};

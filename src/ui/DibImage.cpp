/*
 * Wraps the bitmap's bytes in a QImage without copying them, then converts to RGB32, which makes
 * the copy that lets the result outlive the bitmap.
 */
#include "ui/DibImage.h"

#include <QList>

#include <cstdlib>

#include "imaging/Palette.h"
#include "imaging/PodUtils.h"

QImage DibImage(const TDibSection& dib) {
    const int width = dib.Header.biWidth;
    const int height = std::abs(dib.Header.biHeight);
    const int stride = dib.Stride();
    // Checked before wrapping, since QImage is not told the buffer's size and would read stride
    // times height bytes regardless.
    if (width <= 0 || height <= 0 ||
        dib.Bits.size() < static_cast<size_t>(stride) * static_cast<size_t>(height)) {
        return {};
    }
    QImage image;
    if (dib.Header.biBitCount == 24) {
        image = QImage(dib.Bits.data(), width, height, stride, QImage::Format_BGR888)
                    .convertToFormat(QImage::Format_RGB32);
    } else if (dib.Header.biBitCount == 8) {
        QImage indexed(dib.Bits.data(), width, height, stride, QImage::Format_Indexed8);
        // Filled with black first: a 40-byte table sets entries 0 to 9 and leaves the rest black.
        QList<QRgb> colours(imaging::PaletteEntries, qRgb(0, 0, 0));
        const size_t entries = dib.ColorTable.size() / 4;
        for (size_t i = 0; i < entries && i < size_t{imaging::PaletteEntries}; ++i) {
            // Entries are stored blue, green, red, while qRgb takes red first.
            const uint8_t* quad = &dib.ColorTable[i * 4];
            colours[static_cast<qsizetype>(i)] = qRgb(quad[2], quad[1], quad[0]);
        }
        indexed.setColorTable(colours);
        image = indexed.convertToFormat(QImage::Format_RGB32);
    } else {
        return {};
    }
    // A bottom-up bitmap (positive height) stores its last row first.
    if (dib.Header.biHeight > 0) {
        image.mirror(false, true);
    }
    return image;
}

/*
 * Does the whole comparison in the constructor: both files are loaded, the pictures, the
 * difference and the count are taken from them, and only then are the labels filled. The pictures
 * stay in stock_ and current_ because the blink goes on drawing from them after the files are
 * gone. Ticking the box starts a timer that calls Blink, which flips the middle picture through
 * ShowCurrent; unticking stops it and puts the current picture back. A null stock_ means there is
 * no stock picture, and it keeps the box disabled.
 */
#include "ui/CompareView.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QTimer>

#include "platform/StreamErrors.h"
#include "textures/PodFile.h"
#include "ui/LocalPath.h"
#include "ui/ThumbnailLoader.h"
#include "workspace/FileComparison.h"

namespace {

// Shown at twice their size when they are small, so that single pixels can be seen.
QPixmap Shown(const QImage& image) {
    // The width alone decides: 128 by 256 is shown as 256 by 512, while 129 by 64 stays as it is.
    // The default scaling does no smoothing, so pixel edges stay sharp.
    const QImage scaled = image.width() <= 128 ? image.scaled(image.size() * 2) : image;
    return QPixmap::fromImage(scaled);
}

QLabel* PictureLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumSize(256, 256);
    return label;
}

} // namespace

TCompareView::TCompareView(const QString& stockPath, const QString& currentPath, int texture,
                           QWidget* parent)
    : QDialog(parent), blinkTimer_(new QTimer(this)) {
    const std::string currentFile = LocalPath(currentPath);
    QImage difference;
    QString count;
    {
        TPodFile stock;
        TPodFile current;
        CompareDataFiles(LocalPath(stockPath), currentFile, stock, current);
        const auto index = static_cast<size_t>(texture);
        // The sign is tested on the int, as a negative number cast to size_t turns into a huge
        // index. With 4 textures, 0 to 3 pass and 4 throws.
        if (texture < 0 || index >= current.Textures.size()) {
            throw EStreamError::NamingFile(
                "The file no longer has texture " + std::to_string(texture), currentFile);
        }
        current_ = TextureImage(current.Stream, current.Textures[index]);
        // The stock file may hold fewer textures; stock_ then stays null.
        if (index < stock.Textures.size()) {
            stock_ = TextureImage(stock.Stream, stock.Textures[index]);
        }
        const TTextureDiff change = CompareTexture(stock, current, index);
        changedPixels_ = change.ChangedPixels;
        switch (change.Change) {
        case TTextureChange::Same:
            count = QStringLiteral("No pixel changed");
            break;
        case TTextureChange::Changed: {
            const TDiffPicture picture = DifferencePicture(stock, current, index);
            // QImage only wraps the buffer, which goes away with picture at the end of this case,
            // hence the copy. The row length is given because QImage otherwise expects rows padded
            // to 4 bytes: a width of 5 has 10 bytes here, not 12.
            difference = QImage(picture.Pixels.data(), picture.Width, picture.Height,
                                picture.Width * 2, QImage::Format_RGB16)
                             .copy();
            // Grouped as the report groups its numbers ("4,131 changed pixels").
            count = (change.ChangedPixels == 1 ? QStringLiteral("%L1 changed pixel")
                                               : QStringLiteral("%L1 changed pixels"))
                        .arg(change.ChangedPixels);
            if (change.PaletteChanged()) {
                count += QStringLiteral(", %1 palette entries changed")
                             .arg(change.ChangedPaletteEntries);
            }
            break;
        }
        case TTextureChange::OnlyInCurrent:
            count = QStringLiteral("The stock version has no texture at this place");
            break;
        // The difference stays null, so its label is left empty, yet a stock picture that was read
        // is still shown and can blink.
        default:
            count = QStringLiteral("Another texture stands here in the stock version");
            break;
        }
    }

    // The texture as the tree names it.
    setWindowTitle(QStringLiteral("Compare with Stock: %1.%2")
                       .arg(QFileInfo(currentPath).fileName())
                       .arg(texture));
    StockImage = PictureLabel(this);
    CurrentImage = PictureLabel(this);
    DifferenceImage = PictureLabel(this);
    if (!stock_.isNull()) {
        StockImage->setPixmap(Shown(stock_));
    }
    if (!difference.isNull()) {
        DifferenceImage->setPixmap(Shown(difference));
    }
    CurrentCaption = new QLabel(this);
    // Needs CurrentImage and CurrentCaption to exist already, as it fills both.
    ShowCurrent(false);
    CountLabel = new QLabel(count, this);
    BlinkBox = new QCheckBox(QStringLiteral("Blink"), this);
    BlinkBox->setEnabled(!stock_.isNull());

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Stock"), this), 0, 0);
    grid->addWidget(CurrentCaption, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Difference"), this), 0, 2);
    grid->addWidget(StockImage, 1, 0);
    grid->addWidget(CurrentImage, 1, 1);
    grid->addWidget(DifferenceImage, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(CountLabel, 1);
    bottom->addWidget(BlinkBox);
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(bottom);

    blinkTimer_->setInterval(BlinkMilliseconds);
    connect(blinkTimer_, &QTimer::timeout, this, &TCompareView::Blink);
    connect(BlinkBox, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            blinkTimer_->start();
        } else {
            // The timer may stop while the stock picture is in place, so the current one is put
            // back.
            blinkTimer_->stop();
            ShowCurrent(false);
        }
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TCompareView::Blink() {
    // Without a stock picture this gives false each time, so a direct call keeps the current
    // picture too.
    ShowCurrent(!showingStock_ && !stock_.isNull());
}

void TCompareView::ShowCurrent(bool stock) {
    // The flag, picture and caption change together, so ShowsStockInPlace agrees with what is
    // displayed.
    showingStock_ = stock;
    CurrentImage->setPixmap(Shown(stock ? stock_ : current_));
    CurrentCaption->setText(stock ? QStringLiteral("Stock") : QStringLiteral("Current"));
}

// The panes as the user arranges them: the window's size and splitters kept across runs, Fit
// zooming the page to the preview by whole factors, zoom keeping the page's pixel under the
// pointer, the palette of a paletted texture beside the memo, and the details' line in plain
// words.

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QWheelEvent>

#include "MainFormFixture.h"
#include "WindowFiles.h"
#include "ui/PaletteView.h"
#include "ui/TexturePreview.h"

namespace {

TEST(PreviewFit, FitZoomIsTheLargestWholeFactorThatFitsTheRoom) {
    struct Case {
        QSize page;
        QSize room;
        int zoom;
    };
    for (const Case& c : {
             Case{{256, 256}, {271, 305}, 1}, // fits only at 1:1
             Case{{128, 128}, {271, 305}, 2}, // 2 x 128 = 256 fits, 3 x 128 does not
             Case{{128, 128}, {384, 384}, 3}, // exactly
             Case{{128, 128}, {383, 900}, 2}, // the narrower side decides
             Case{{256, 64}, {600, 900}, 2},  // a page wider than tall
             Case{{32, 32}, {2000, 2000}, TTexturePreview::MaxZoom},
             Case{{256, 256}, {100, 100}, 1}, // larger than the room: stays at 1:1
             Case{{0, 0}, {300, 300}, 1},     // nothing shown
         }) {
        SCOPED_TRACE(::testing::Message() << c.page.width() << "x" << c.page.height() << " in "
                                          << c.room.width() << "x" << c.room.height());
        EXPECT_EQ(TTexturePreview::FitZoom(c.page, c.room), c.zoom);
    }
}

class PaneLayoutTest : public MainFormTest {
protected:
    // A wheel turned with Ctrl at point at of the preview, as the platform delivers it.
    void CtrlWheel(int angle, QPoint at) {
        const QPointF global = form->Preview->mapToGlobal(QPointF(at));
        QWheelEvent wheel(QPointF(at), global, QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(form->Preview, &wheel);
    }
};

TEST_F(PaneLayoutTest, FitZoomsThePageToThePreviewAndZoomKeepsThePointUnderThePointer) {
    Open(Write("car.bv4", winfix::Outlines(128, {{"door.tga", 16, 32, 47, 63}}).file.bytes));
    Select(Node(0));
    QApplication::processEvents();
    const QSize room = form->Preview->size();
    form->FitAction->trigger();
    EXPECT_EQ(form->Preview->Zoom(), TTexturePreview::FitZoom({128, 128}, room));
    EXPECT_GT(form->Preview->Zoom(), 1);
    form->resize(1200, 900);
    QApplication::processEvents();
    form->Preview->Fit();
    EXPECT_EQ(form->Preview->Zoom(), TTexturePreview::FitZoom({128, 128}, form->Preview->size()));
    EXPECT_GT(form->Preview->Zoom(), TTexturePreview::FitZoom({128, 128}, room));

    // From 1:1, where the page is centred, to a zoom it does not fit at: the page's pixel under
    // the pointer stays under it (away from the page's edges, which the zoomed page does not
    // scroll past).
    form->resize(640, 480);
    QApplication::processEvents();
    for (const QPoint offset : {QPoint(-20, -15), QPoint(25, 10), QPoint(0, 30)}) {
        SCOPED_TRACE(::testing::Message() << offset.x() << "," << offset.y());
        form->Preview->ActualSize();
        const QPoint at = QRect(QPoint(), form->ViewImage->VisibleSize()).center() + offset;
        const QPointF page = QPointF(at - form->ViewImage->PictureOrigin());
        CtrlWheel(3 * 120, at);
        ASSERT_EQ(form->Preview->Zoom(), 4);
        const QPointF under = QPointF(at - form->ViewImage->PictureOrigin()) / 4;
        EXPECT_NEAR(under.x(), page.x(), 0.5);
        EXPECT_NEAR(under.y(), page.y(), 0.5);
    }
}

TEST_F(PaneLayoutTest, SizeAndSplittersAreKeptAcrossRuns) {
    form->resize(900, 700);
    QApplication::processEvents();
    const QSize size = form->size();
    form->FileSplitter->setSizes({250, 647});
    form->MainSplitter->setSizes({500, 197});
    const QList<int> files = form->FileSplitter->sizes();
    const QList<int> main = form->MainSplitter->sizes();
    ASSERT_TRUE(form->close());

    TMainForm again;
    again.show();
    QApplication::processEvents();
    EXPECT_EQ(again.size(), size);
    EXPECT_EQ(again.FileSplitter->sizes(), files);
    EXPECT_EQ(again.MainSplitter->sizes(), main);
}

TEST_F(PaneLayoutTest, APalettedTextureShowsItsPaletteWithTheEntriesItUses) {
    Open(Write("track.bl3", winfix::PalettedCircuit().file.bytes));
    Select(Node(0));
    TPaletteView& view = *form->PaletteView;
    ASSERT_TRUE(view.isVisible());
    EXPECT_EQ(MemoLines().last(), "256 x 256, 8-bit paletted");
    const std::vector<uint8_t> palette = winfix::Palette();
    for (int i = 0; i < TPaletteView::Entries; ++i) {
        ASSERT_EQ(view.Colour(i), qRgb(palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]));
        // Pal8Bands draws with entries 1 to 4.
        ASSERT_EQ(view.IsUsed(i), i >= 1 && i <= 4) << i;
    }
    // Pointing at a swatch names its index and colour; the swatch drawn is that colour.
    QImage drawn = view.grab().toImage();
    const QRect swatch = view.SwatchRect(2);
    EXPECT_EQ(drawn.pixel(swatch.center()), qRgb(10, 200, 10));
    EXPECT_EQ(view.SwatchAt(swatch.center()), 2);
    QString hovered;
    QObject::connect(&view, &TPaletteView::Hovered, form.get(),
                     [&hovered](int, const QString& text) { hovered = text; });
    QMouseEvent move(QEvent::MouseMove, QPointF(swatch.center()),
                     view.mapToGlobal(QPointF(swatch.center())), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    EXPECT_EQ(hovered, "Index 2: #0AC80A (10, 200, 10), used");
    EXPECT_EQ(view.SwatchText(200), "Index 200: #000000 (0, 0, 0), not used");

    // A direct-colour texture has no palette to show.
    Open(Write("track.bl4", winfix::DirectCircuit().file.bytes));
    EXPECT_FALSE(view.isVisible());
    Select(Node(0));
    EXPECT_FALSE(view.isVisible());
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

} // namespace

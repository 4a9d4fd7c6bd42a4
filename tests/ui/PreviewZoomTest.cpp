// The preview's zoom: whole-pixel steps from 1x to 8x by keys and Ctrl+wheel, the outline
// scaled with the page, scroll bars when the page is larger than its pane, and 1:1 again on
// Ctrl+0, another node or another file.

#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

#include "MainFormFixture.h"
#include "WindowFiles.h"
#include "ui/TexturePreview.h"

namespace {

constexpr int Side = 128; // the car file's texture

class PreviewZoomTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        // One 128 x 128 texture whose rectangle maps to columns 8 to 23, rows 16 to 31.
        Open(Write("car.bv4", winfix::Outlines(Side, {{"door.tga", 16, 32, 47, 63}}).file.bytes));
        Select(Child(0, 0));
        Activate();
        QApplication::processEvents();
    }

    int Zoom() const { return form->Preview->Zoom(); }

    // The colour the user should see at page pixel (x, y): the outline's red over the bands.
    static QRgb Expected(int x, int y) {
        const bool outline = ((x >= 8 && x <= 23) && (y == 16 || y == 31)) ||
                             ((y >= 16 && y <= 31) && (x == 8 || x == 23));
        return outline ? qRgb(255, 0, 0) : Rgb565Colour(winfix::BandColour(x, y, Side));
    }

    // Checks every pixel of the part of the preview the page may use against the page at
    // zoom, placed where the preview control says it is; counts the page pixels seen.
    int CheckShown(int zoom) {
        const QRect images = ImageBounds();
        const QSize room = form->ViewImage->VisibleSize();
        const QPoint origin = form->ViewImage->PictureOrigin();
        if (form->RectImage->Picture() != nullptr) {
            EXPECT_EQ(form->RectImage->PictureOrigin(), origin);
        }
        const QImage shown = form->ViewPanel->grab(QRect(images.topLeft(), room))
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        int wrong = 0;
        int seen = 0;
        for (int y = 0; y < room.height(); ++y) {
            for (int x = 0; x < room.width(); ++x) {
                const int px = x - origin.x();
                const int py = y - origin.y();
                if (px < 0 || py < 0 || px >= Side * zoom || py >= Side * zoom) {
                    continue;
                }
                ++seen;
                if (shown.pixel(x, y) != Expected(px / zoom, py / zoom) && ++wrong <= 3) {
                    ADD_FAILURE() << "zoom " << zoom << ": pixel " << x << "," << y;
                }
            }
        }
        return seen;
    }

    // A wheel turned over point at of the preview: delivered, as the platform delivers it, to
    // the control there that takes the mouse (the images let it through).
    void Wheel(int angle, Qt::KeyboardModifiers modifiers, QPoint at) {
        const QPoint position = ImageBounds().topLeft() + at;
        QWidget* under = form->ViewPanel->childAt(position);
        ASSERT_NE(under, nullptr);
        const QPointF local = under->mapFrom(form->ViewPanel, position);
        QWheelEvent wheel(local, form->ViewPanel->mapToGlobal(QPointF(position)), QPoint(),
                          QPoint(0, angle), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(under, &wheel);
    }
};

TEST_F(PreviewZoomTest, KeysStepThroughWholeFactorsAndTheOutlineScalesWithThePage) {
    EXPECT_EQ(Zoom(), 1);
    EXPECT_EQ(CheckShown(1), Side * Side);

    Key(Qt::Key_Plus, Qt::ControlModifier, "+");
    EXPECT_EQ(Zoom(), 2);
    // 256 x 256 still fits the pane: centred, no scroll bars, every page pixel shown.
    EXPECT_EQ(CheckShown(2), 4 * Side * Side);
    EXPECT_FALSE(form->Preview->VerticalBar()->isVisible());

    // Ctrl+= is Ctrl++ without Shift on many keyboards; also from the memo.
    form->InfoMemo->setFocus();
    Key(Qt::Key_Equal, Qt::ControlModifier, "=");
    EXPECT_EQ(Zoom(), 3);
    EXPECT_TRUE(form->Preview->VerticalBar()->isVisible());
    EXPECT_TRUE(form->Preview->HorizontalBar()->isVisible());
    CheckShown(3);
    EXPECT_TRUE(form->InfoMemo->toPlainText().startsWith("\n  Name"));

    Key(Qt::Key_Minus, Qt::ControlModifier, "-");
    EXPECT_EQ(Zoom(), 2);
    for (int i = 0; i < 10; ++i) {
        Key(Qt::Key_Plus, Qt::ControlModifier, "+");
    }
    EXPECT_EQ(Zoom(), TTexturePreview::MaxZoom);
    CheckShown(TTexturePreview::MaxZoom);
    Key(Qt::Key_0, Qt::ControlModifier, "0");
    EXPECT_EQ(Zoom(), 1);
    EXPECT_FALSE(form->Preview->VerticalBar()->isVisible());
    EXPECT_EQ(CheckShown(1), Side * Side);
    Key(Qt::Key_Minus, Qt::ControlModifier, "-");
    EXPECT_EQ(Zoom(), 1);
}

TEST_F(PreviewZoomTest, CtrlWheelZoomsAboutThePointerAndTheWheelScrolls) {
    const QSize room = form->ViewImage->size();
    const QPoint centre(room.width() / 2, room.height() / 2);
    Wheel(120, Qt::ControlModifier, centre);
    Wheel(120, Qt::ControlModifier, centre);
    ASSERT_EQ(Zoom(), 3);
    // Once the page is larger than the pane, the page's pixel under the pointer stays there.
    const QPoint at = centre + QPoint(-40, -30);
    const QPointF page = QPointF(at - form->ViewImage->PictureOrigin()) / 3;
    Wheel(240, Qt::ControlModifier, at);
    EXPECT_EQ(Zoom(), 5);
    const QPointF under = QPointF(at - form->ViewImage->PictureOrigin()) / 5;
    EXPECT_NEAR(under.x(), page.x(), 0.5);
    EXPECT_NEAR(under.y(), page.y(), 0.5);
    CheckShown(5);

    // The wheel alone scrolls the page that does not fit.
    const int before = form->Preview->VerticalBar()->value();
    Wheel(-120, Qt::NoModifier, centre);
    EXPECT_GT(form->Preview->VerticalBar()->value(), before);
    EXPECT_EQ(form->ViewImage->PictureOrigin().y(), -form->Preview->VerticalBar()->value());
    CheckShown(5);
    // Half a notch at a time, as touch pads turn, zooms out once the notch is whole.
    Wheel(-60, Qt::ControlModifier, centre);
    EXPECT_EQ(Zoom(), 5);
    Wheel(-60, Qt::ControlModifier, centre);
    EXPECT_EQ(Zoom(), 4);
}

TEST_F(PreviewZoomTest, AnotherNodeOrFileStartsAtOneToOne) {
    Key(Qt::Key_Plus, Qt::ControlModifier, "+");
    ASSERT_EQ(Zoom(), 2);
    Select(Node(0));
    EXPECT_EQ(Zoom(), 1);
    Key(Qt::Key_Plus, Qt::ControlModifier, "+");
    Open(Write("car.bv4", winfix::Outlines(Side, {{"door.tga", 16, 32, 47, 63}}).file.bytes));
    EXPECT_EQ(Zoom(), 1);
    Select(Child(0, 0));
    EXPECT_EQ(CheckShown(1), Side * Side);
}

} // namespace

// A rectangle as a thing of its own in the window: a click on the picture selects the smallest
// rectangle under the mouse at any zoom and scroll; a rectangle's menu exports its region
// alone, imports an image into that region alone as one undo step (a paletted page's palette
// kept), and hands the region to an editor whose each save is one step.

#include <QAction>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QThread>
#include <QUndoStack>

#include <algorithm>

#include "MainFormFixture.h"
#include "WindowFiles.h"
#include "platform/MemoryStream.h"
#include "ui/ExternalEditing.h"
#include "ui/StatusLine.h"
#include "ui/TexturePreview.h"

namespace {

class RegionCommandsTest : public MainFormTest {
protected:
    std::vector<uint8_t> Content() const {
        const TPodBdfStream& content = form->Document->Content();
        return {content.Memory(), content.Memory() + content.Size()};
    }

    // Texture index's page exported whole as PNG, as Qt reads it.
    QImage PageImage(int index) const {
        TMemoryStream png;
        form->Document->Export(index, TImageFormat::Png, png);
        return QImage::fromData(png.Memory(), static_cast<int>(png.Size()), "PNG")
            .convertToFormat(QImage::Format_RGB32);
    }

    // A left click at point of the preview.
    void ClickPreview(QPoint point) {
        TTexturePreview* preview = form->Preview;
        const QPointF at(point);
        QMouseEvent press(QEvent::MouseButtonPress, at, preview->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(preview, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, preview->mapToGlobal(at),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(preview, &release);
    }

    // Runs the event loop until done() holds, at most 10 seconds.
    template <typename Done> bool WaitUntil(Done done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 10000) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
        }
        return done();
    }

    // A PNG of size painted plain, as an editor saves it.
    static std::vector<uint8_t> PlainPng(QSize size, QColor colour) {
        QImage image(size, QImage::Format_RGB888);
        image.fill(colour);
        return QtPng(image);
    }
};

// The bytes of an RGB565 page of side pixels at (x, y) in content starting at pixData.
uint16_t PixelAt(const std::vector<uint8_t>& content, int32_t pixData, int side, int x, int y) {
    const size_t at = static_cast<size_t>(pixData) + 2 * (static_cast<size_t>(y) * side + x);
    return static_cast<uint16_t>(content[at] | content[at + 1] << 8);
}

TEST_F(RegionCommandsTest, AClickSelectsTheSmallestRectangleUnderTheMouseAtAnyZoom) {
    form->resize(1000, 800);
    const winfix::TextureFile fixture = winfix::Outlines(256, {{"lane_a.tga", 0, 0, 127, 127},
                                                               {"lane_b.tga", 128, 0, 255, 127},
                                                               {"centre.tga", 96, 96, 159, 159}});
    Open(Write("track.bl4", fixture.file.bytes));
    Select(Node(0));
    ASSERT_GE(form->Preview->width(), 256);
    ASSERT_GE(form->Preview->height(), 256);

    struct Case {
        int x, y;
        int rect; // -1: none, the texture's node
        const char* status;
    };
    const Case cases[] = {
        {10, 10, 0, "lane_a.tga: 0,0 - 127,127, 128 x 128 pixels at 0,0"},
        {200, 10, 1, "lane_b.tga: 128,0 - 255,127, 128 x 128 pixels at 128,0"},
        {100, 100, 2, "centre.tga: 96,96 - 159,159, 64 x 64 pixels at 96,96"}, // over lane_a
        {150, 120, 2, nullptr},                                                // over lane_b
        {159, 159, 2, nullptr},
        {160, 127, 1, nullptr}, // just beside centre
        {128, 160, -1, "No rectangle at 128,160"},
        {255, 255, -1, nullptr},
    };
    // At 1:1 the page is centred; at 4:1 it is scrolled, each page pixel 4 x 4 pixels.
    for (const int zoom : {1, 4}) {
        Select(Node(0));
        while (form->Preview->Zoom() < zoom) {
            form->ZoomInAction->trigger();
        }
        QPoint origin((form->Preview->width() - 256) / 2, (form->Preview->height() - 256) / 2);
        if (zoom > 1) {
            ASSERT_TRUE(form->Preview->HorizontalBar()->isVisible());
            ASSERT_TRUE(form->Preview->VerticalBar()->isVisible());
            form->Preview->HorizontalBar()->setValue(300);
            form->Preview->VerticalBar()->setValue(200);
            origin = QPoint(-300, -200);
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << " at " << c.x << "," << c.y);
            const QPoint point = origin + QPoint(c.x * zoom + zoom / 2, c.y * zoom + zoom / 2);
            if (!form->Preview->rect().contains(point)) {
                continue; // scrolled out of sight
            }
            ClickPreview(point);
            EXPECT_EQ(form->TexsTreeView->Selected(), c.rect < 0 ? Node(0) : Child(0, c.rect));
            if (c.status != nullptr) {
                EXPECT_EQ(form->StatusBar->currentMessage(), c.status);
            }
            // The zoom and the part shown stay as the user left them.
            EXPECT_EQ(form->Preview->Zoom(), zoom);
            if (zoom > 1) {
                EXPECT_EQ(form->Preview->HorizontalBar()->value(), 300);
            }
        }
    }
    // Beside the page nothing changes.
    form->Preview->ActualSize();
    Select(Child(0, 1));
    ClickPreview(QPoint(2, 2));
    EXPECT_EQ(form->TexsTreeView->Selected(), Child(0, 1));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(RegionCommandsTest, ARectanglesMenuOffersTheRegionCommandsAndTheTexturesThePagesOnes) {
    Open(Write("track.bl4", winfix::DirectCircuit().file.bytes));
    TTreeView& tree = *form->TexsTreeView;
    const QPoint at = tree.visualRect(Node(0)).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, tree.viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree.viewport(), &click);
    EXPECT_TRUE(form->TextureMenu->isVisible());
    EXPECT_FALSE(form->TextureMenu->actions().contains(form->ExportRegionAction));
    EXPECT_FALSE(form->ExportRegionAction->isEnabled());
    form->TextureMenu->hide();

    tree.Select(Child(0, 1));
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QApplication::sendEvent(tree.viewport(), &key);
    EXPECT_TRUE(form->RegionMenu->isVisible());
    const QList<QAction*> entries = form->RegionMenu->actions();
    for (QAction* action :
         {form->ExportRegionAction, form->ImportRegionAction, form->EditRegionExternallyAction}) {
        EXPECT_TRUE(entries.contains(action)) << action->text().toStdString();
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    }
    EXPECT_FALSE(entries.contains(form->ExportAction));
    form->RegionMenu->hide();
}

TEST_F(RegionCommandsTest, ExportRegionWritesExactlyTheRegionsPixelsUnderASafeName) {
    struct Case {
        int side;
        const char* file;
        int typeEntry;        // of the Export dialog: 2 BMP, 3 PNG
        const char* proposed; // the name from the file made safe, in the dialog's type so far
        QRect region;         // the page pixels of rectangle 100,90 - 140,200
    };
    for (const Case& c : {Case{256, "track.bl4", 3, "_odd.tga", QRect(100, 90, 41, 111)},
                          Case{256, "track.bl4", 2, "_odd.png", QRect(100, 90, 41, 111)},
                          Case{128, "car.bv4", 3, "_odd.bmp", QRect(50, 45, 21, 56)}}) {
        SCOPED_TRACE(c.file + std::to_string(c.typeEntry));
        Open(Write(c.file,
                   winfix::Outlines(c.side, {{"../odd.tga", 100, 90, 140, 200}}).file.bytes));
        Select(Child(0, 0));
        const QString target = Path(QStringLiteral("region%1").arg(c.typeEntry));
        QString proposed;
        form->ExpoDialog->Executor = [&](TFileDialog& shown) {
            proposed = shown.FileName;
            shown.ChooseType(c.typeEntry);
            shown.FileName = target;
            return true;
        };
        form->ExportRegionAction->trigger();
        Unanswered(*form->ExpoDialog);
        EXPECT_EQ(proposed, c.proposed);
        const QImage written = QImage(target).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(written.size(), c.region.size());
        EXPECT_EQ(written, PageImage(0).copy(c.region));
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(RegionCommandsTest, ARectangleThatCoversNoPixelsIsRefusedBeforeAnyDialogOrEditor) {
    // Its right edge lies left of its left one: the outline shows its lines, but it has no
    // region. The dialogs are unanswered and no editor may start: the refusal comes first.
    Open(Write("track.bl4", winfix::Outlines(256, {{"crossed.tga", 40, 10, 20, 30}}).file.bytes));
    Select(Child(0, 0));
    const std::vector<uint8_t> before = Content();
    for (QAction* action :
         {form->ExportRegionAction, form->ImportRegionAction, form->EditRegionExternallyAction}) {
        SCOPED_TRACE(action->text().toStdString());
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        EXPECT_EQ(errors, QStringList({"The rectangle covers no pixels of its texture"}));
        errors.clear();
    }
    EXPECT_EQ(Content(), before);
    EXPECT_FALSE(form->ExternalEditing->IsEditingRegion(0, 0));
}

TEST_F(RegionCommandsTest, ImportRegionChangesOnlyTheRegionAsOneStepThatUndoes) {
    const winfix::TextureFile fixture = winfix::DirectCircuit();
    Open(Write("track.bl4", fixture.file.bytes));
    const std::vector<uint8_t> before = Content();
    const QUndoStack& steps = *form->Document->UndoStack();
    // Rectangle 2 is wall.tga 0,128 - 255,255: the bottom half.
    Select(Child(0, 2));

    // An image of another size is refused, and nothing changes.
    Answer(*form->ImpoDialog, Write("small.png", PlainPng(QSize(10, 10), Qt::red)), 3);
    form->ImportRegionAction->trigger();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(Content(), before);
    EXPECT_EQ(steps.count(), 0);
    errors.clear();

    const QColor colour(0x10, 0x80, 0xF0);
    Answer(*form->ImpoDialog, Write("wall.png", PlainPng(QSize(256, 128), colour)), 3);
    form->ImportRegionAction->trigger();
    Unanswered(*form->ImpoDialog);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    ASSERT_EQ(steps.count(), 1);
    EXPECT_EQ(steps.undoText(), "Import wall.tga into track.bl4.0");
    const std::vector<uint8_t> after = Content();
    const int32_t pix = fixture.pixData[0];
    for (const auto& [x, y] : {std::pair{0, 128}, {255, 255}, {77, 200}}) {
        EXPECT_EQ(PixelAt(after, pix, 256, x, y), Rgb565(colour)) << x << "," << y;
    }
    // Outside the region, on the page and in the rest of the file, every byte as it was.
    const size_t regionStart = static_cast<size_t>(pix) + 2 * 256 * 128;
    const size_t regionEnd = static_cast<size_t>(pix) + 2 * 256 * 256;
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + regionStart, before.begin()));
    EXPECT_TRUE(std::equal(after.begin() + regionEnd, after.end(), before.begin() + regionEnd));
    // The rectangle stays selected, shown with its new pixels.
    EXPECT_EQ(form->TexsTreeView->Selected(), Child(0, 2));
    EXPECT_TRUE(form->isWindowModified());

    form->UndoAction->trigger();
    EXPECT_EQ(Content(), before);
    EXPECT_FALSE(form->isWindowModified());
}

TEST_F(RegionCommandsTest, ARegionOfAPalettedPageNeverChangesTheSharedPalette) {
    const winfix::TextureFile fixture = winfix::PalettedCircuit();
    Open(Write("track.bl3", fixture.file.bytes));
    const std::vector<uint8_t> before = Content();
    // Texture 1's rectangle road.bmp 0,0 - 63,63: 64 x 64 pixels at 0,0.
    Select(Child(1, 0));
    const QString exported = Path("road.png");
    Answer(*form->ExpoDialog, exported, 3);
    form->ExportRegionAction->trigger();
    QImage image(exported);
    ASSERT_EQ(image.format(), QImage::Format_Indexed8);
    ASSERT_EQ(image.size(), QSize(64, 64));

    // An indexed image of the page's palette comes in as its indices, without a question.
    for (int x = 0; x < 64; ++x) {
        image.setPixel(x, 5, 4);
    }
    Answer(*form->ImpoDialog, Write("indexed.png", QtPng(image)), 3);
    form->ImportRegionAction->trigger();
    const int32_t pix1 = fixture.pixData[1];
    std::vector<uint8_t> after = Content();
    EXPECT_EQ(after[static_cast<size_t>(pix1) + 5 * 256 + 10], 4);
    EXPECT_EQ(after[static_cast<size_t>(pix1) + 6 * 256 + 10], before[pix1 + 6 * 256 + 10]);

    // A true-colour image is mapped onto the palette once the user says how.
    QStringList asked;
    form->OnAskRemap = [&asked](const QString& name, const QString&) {
        asked << name;
        return TRemapAnswer::Nearest;
    };
    QImage painted(64, 64, QImage::Format_RGB888);
    painted.fill(QColor(10, 10, 200)); // palette entry 3
    Answer(*form->ImpoDialog, Write("painted.png", QtPng(painted)), 3);
    form->ImportRegionAction->trigger();
    EXPECT_EQ(asked, QStringList({"track.bl3.1"}));
    after = Content();
    EXPECT_EQ(after[static_cast<size_t>(pix1) + 63 * 256 + 63], 3);
    EXPECT_EQ(after[static_cast<size_t>(pix1) + 64 * 256 + 64], before[pix1 + 64 * 256 + 64]);
    // The palette, and the texture that shares it, as they were.
    EXPECT_TRUE(std::equal(after.begin() + fixture.palData, after.begin() + fixture.palData + 768,
                           before.begin() + fixture.palData));
    EXPECT_TRUE(std::equal(after.begin() + fixture.pixData[0],
                           after.begin() + fixture.pixData[0] + 256 * 256,
                           before.begin() + fixture.pixData[0]));
    EXPECT_EQ(form->Document->UndoStack()->count(), 2);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(RegionCommandsTest, EachEditorSaveOfARegionIsOneStepIntoThatRegion) {
    form->ExternalEditing->SetSettleInterval(20);
    QStringList launched;
    form->OnLaunchEditor = [&launched](const QString& file) {
        launched << file;
        return QString();
    };
    const winfix::TextureFile fixture = winfix::DirectCircuit();
    Open(Write("track.bl4", fixture.file.bytes));
    const std::vector<uint8_t> before = Content();
    // The page and its second wall.tga, each in a session of its own.
    Select(Child(0, 0));
    form->EditExternallyAction->trigger();
    Select(Child(0, 2));
    form->EditRegionExternallyAction->trigger();
    ASSERT_EQ(launched.size(), 2);
    EXPECT_EQ(QFileInfo(launched[0]).fileName(), "track.bl4.0.png");
    // Two rectangles are named wall.tga: the second's file gets a suffix.
    EXPECT_EQ(QFileInfo(launched[1]).fileName(), "track.bl4.0.wall-2.png");
    EXPECT_EQ(QImage(launched[1]).size(), QSize(256, 128));
    EXPECT_EQ(QImage(launched[0]).size(), QSize(256, 256));

    int writes = 0;
    QObject::connect(form->Document, &TPodDocument::TextureChanged, form.get(),
                     [&writes] { ++writes; });
    const QColor colour(0x80, 0x40, 0x08);
    const std::vector<uint8_t> png = PlainPng(QSize(256, 128), colour);
    QFile out(launched[1]);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<qint64>(png.size()));
    out.close();
    const int32_t pix = fixture.pixData[0];
    EXPECT_TRUE(WaitUntil([&] { return PixelAt(Content(), pix, 256, 3, 200) == Rgb565(colour); }));
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 150) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(form->Document->UndoStack()->count(), 1);
    const std::vector<uint8_t> after = Content();
    const size_t regionStart = static_cast<size_t>(pix) + 2 * 256 * 128;
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + regionStart, before.begin()));
    // The page's session is still there, its file as handed over.
    EXPECT_TRUE(form->ExternalEditing->IsEditing(0));
    EXPECT_TRUE(form->ExternalEditing->IsEditingRegion(0, 2));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();

    form->UndoAction->trigger();
    EXPECT_EQ(Content(), before);
}

} // namespace

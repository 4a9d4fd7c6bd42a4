// Selecting a texture or rectangle: details, the preview at 1:1 and the red outline over it.

#include <QPushButton>

#include <set>
#include <utility>

#include "MainFormFixture.h"
#include "WindowFiles.h"

namespace {

using Pixels = std::set<std::pair<int, int>>; // (column, row)

// The pixels the outline covers, as the overlay's mask holds them (value 1).
Pixels OutlineOf(const TImage& image) {
    Pixels pixels;
    // An image without a picture gives the empty set, so a missing outline shows up as a failed
    // comparison with the expected pixels and not as a null access.
    const TDibSection* dib = image.Picture();
    if (dib == nullptr) {
        return pixels;
    }
    // A DIB's height is negative when its rows are stored top-down, so the row count is its
    // absolute value. Rows are read in memory order, which makes row 0 the first one stored.
    for (int row = 0; row < std::abs(dib->Header.biHeight); ++row) {
        for (int column = 0; column < dib->Header.biWidth; ++column) {
            // The mask has one byte per pixel. Rows are stepped by the stride and not the width,
            // since DIB rows are padded to a multiple of four bytes.
            const uint8_t value = dib->Bits[static_cast<size_t>(row * dib->Stride() + column)];
            if (value == 1) {
                pixels.insert({column, row});
            } else if (value != 0) {
                // This records a failure without leaving the function, so one run reports further
                // stray values too. The cast prints the byte as a number instead of a character.
                ADD_FAILURE() << "mask value " << int(value) << " at " << column << "," << row;
            }
        }
    }
    return pixels;
}

// Both ends are included, and a row whose end lies before its start is empty.
Pixels Row(int row, int from, int to) {
    Pixels pixels;
    for (int column = from; column <= to; ++column) {
        pixels.insert({column, row});
    }
    return pixels;
}

Pixels Column(int column, int from, int to) {
    Pixels pixels;
    for (int row = from; row <= to; ++row) {
        pixels.insert({column, row});
    }
    return pixels;
}

// Being a set, the union counts a shared pixel once: Box(8, 16, 23, 31) has four edges of 16
// pixels but 60 pixels in total, as each corner belongs to two edges.
Pixels Join(std::initializer_list<Pixels> parts) {
    Pixels all;
    for (const Pixels& part : parts) {
        all.insert(part.begin(), part.end());
    }
    return all;
}

Pixels Box(int left, int top, int right, int bottom) {
    return Join({Row(top, left, right), Row(bottom, left, right), Column(left, top, bottom),
                 Column(right, top, bottom)});
}

TEST_F(MainFormTest, ATextureNodeShowsItsDetailsAndItsPixelsAtOneToOne) {
    const auto fixture = winfix::DirectCircuit();
    Open(Write("track.bl4", fixture.file.bytes));
    Select(Node(1));

    // The offset of the pixels is expected as eight upper-case hex digits padded with zeros.
    EXPECT_EQ(
        MemoLines(),
        QStringList(
            {"", "  Width  : $00000100", "  Height : $00000100", "  PalData: $00000000",
             "  PixData: $" + QString("%1").arg(fixture.pixData[1], 8, 16, QChar('0')).toUpper(),
             "  Count  : 0", "256 x 256, RGB565 (direct colour)"}));
    EXPECT_EQ(Enabled(), "11111");
    // A texture's own node selects no rectangle, so there is no outline to lay over the preview.
    EXPECT_EQ(form->RectImage->Picture(), nullptr);
    const QImage shown = ShownTexture(256);
    int wrong = 0;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            // The XOR sets this texture's bands apart from those of texture 0, which the next test
            // expects without it, so showing the wrong texture's pixels would be counted here.
            const QRgb expected = Rgb565Colour(winfix::BandColour(x, y, 256) ^ 0x0841);
            wrong += shown.pixel(x, y) != expected;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(MainFormTest, ARectangleNodeOutlinesItInRedOverTheWholeTexture) {
    Open(Write("track.bl4", winfix::DirectCircuit().file.bytes));
    Select(Child(0, 1));

    EXPECT_EQ(MemoLines(),
              QStringList({"", "  Name  : 'wall.tga'", "  Left  : $00000080", "  Top   : $00000000",
                           "  Right : $000000FF", "  Bottom: $0000007F"}));
    EXPECT_EQ(Enabled(), "11111");
    // Right and bottom are inclusive: $80 to $FF is columns 128 to 255, and $00 to $7F is rows 0
    // to 127.
    const Pixels outline = Box(128, 0, 255, 127);
    EXPECT_EQ(OutlineOf(*form->RectImage), outline);
    // The texture shows through everywhere but on the outline, which is pure red.
    const QImage shown = ShownTexture(256);
    int wrong = 0;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const QRgb expected = outline.count({x, y}) != 0
                                      ? qRgb(255, 0, 0)
                                      : Rgb565Colour(winfix::BandColour(x, y, 256));
            wrong += shown.pixel(x, y) != expected;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(MainFormTest, OutlineEdgesMapToTheTextureAndAreClippedToIt) {
    struct Case {
        const char* what;
        int side;
        uint32_t left, top, right, bottom; // of the rectangle "a.tga"
        Pixels expected;
    };
    // Rectangles are given on a 256 grid whatever the side, so on 128 each edge is halved and
    // rounded down: 47 becomes 23 and 63 becomes 31. An edge past the texture is left out, not
    // moved to its border: with right 300 and bottom 1000, only the top row from 200 to 255 and
    // the left column from 250 to 255 remain. With left 40 and right 20, both columns are drawn
    // but the rows between them are empty.
    const Case cases[] = {
        {"halved on 128", 128, 16, 32, 47, 63, Box(8, 16, 23, 31)},
        {"border of 128", 128, 0, 0, 255, 255, Box(0, 0, 127, 127)},
        {"right below left", 256, 40, 10, 20, 30, Join({Column(40, 10, 30), Column(20, 10, 30)})},
        {"bottom below top", 256, 10, 40, 30, 20, Join({Row(40, 10, 30), Row(20, 10, 30)})},
        {"one pixel", 256, 5, 5, 5, 5, Pixels{{5, 5}}},
        {"edges past 255", 256, 200, 250, 300, 1000,
         Join({Row(250, 200, 255), Column(200, 250, 255)})},
        {"edges that wrap", 256, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF,
         Join({Row(0, 0, 255), Column(0, 0, 255)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A car file's textures are 128 x 128, a circuit file's first ones 256 x 256.
        const QString name = c.side == 128 ? "car.bv4" : "track.bl4";
        const fixtures::Rect rect{"a.tga", c.left, c.top, c.right, c.bottom};
        Open(Write(name, winfix::Outlines(c.side, {rect}).file.bytes));
        // A fatal check, because the next line reads element 0.
        ASSERT_EQ(form->Document->Textures().size(), 1u);
        ASSERT_EQ(form->Document->Textures()[0].Width, c.side);
        Select(Child(0, 0));
        EXPECT_TRUE(errors.isEmpty());
        EXPECT_EQ(OutlineOf(*form->RectImage), c.expected);
    }
}

TEST_F(MainFormTest, APalettedTextureShowsItsPaletteColours) {
    Open(Write("track.bl3", winfix::PalettedCircuit().file.bytes));
    Select(Child(0, 0));
    EXPECT_EQ(MemoLines()[1], "  Name  : 'sky_day.bmp'");
    const QImage shown = ShownTexture(256);
    const std::vector<uint8_t> palette = winfix::Palette();
    for (int x : {0, 1, 70, 130, 200, 254}) {
        // Four bands of 64 columns use palette entries 1 to 4: column 70 gives 280 / 256 + 1 = 2,
        // and column 200 gives 800 / 256 + 1 = 4.
        const int index = x * 4 / 256 + 1;
        // Row 128 lies inside the outline's box but off its edges.
        EXPECT_EQ(shown.pixel(x == 0 ? 1 : x, 128),
                  qRgb(palette[index * 3], palette[index * 3 + 1], palette[index * 3 + 2]))
            << x;
    }
    EXPECT_EQ(shown.pixel(0, 128), qRgb(255, 0, 0));
}

TEST_F(MainFormTest, NoNodeOrAForeignNodeEmptiesTheViewAndKeepsTheButtons) {
    Open(Write("track.bl4", winfix::DirectCircuit().file.bytes));
    // These data values lie just outside the file's two textures, 0 and 1, on either side.
    form->TexsTreeView->AddNodes({{"below", -1, {}}, {"beyond", 2, {}}});
    for (const QModelIndex& node : {Node(2), Node(3), QModelIndex()}) {
        // Each round starts from a shown rectangle, as otherwise the later rounds would find the
        // view already empty and prove nothing.
        Select(Child(0, 0));
        ASSERT_NE(form->RectImage->Picture(), nullptr);
        Select(node);
        EXPECT_TRUE(MemoLines().isEmpty());
        EXPECT_EQ(form->ViewImage->Picture(), nullptr);
        EXPECT_EQ(form->RectImage->Picture(), nullptr);
        EXPECT_EQ(Enabled(), "11111");
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MainFormTest, ATextureWhoseBytesLiePastTheContentShowsAReadError) {
    Open(Write("short.bl4", winfix::ShortCircuit().file.bytes));
    // Opening the file still lists both textures; the missing bytes matter only once the second
    // one is selected.
    ASSERT_EQ(form->TexsTreeView->NodeCount(), 2);
    Select(Node(0));
    ASSERT_EQ(Enabled(), "11111");

    Select(Child(1, 0));
    // Says what was cut short: the second texture's pixels.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Texture cut short: its pixels at $"))
        << errors[0].toStdString();
    // The rectangle's details are still listed in full, although its texture's pixels cannot be
    // read.
    EXPECT_EQ(MemoLines().size(), 6);
    EXPECT_EQ(MemoLines()[1], "  Name  : 'lost.tga'");
    EXPECT_EQ(form->ViewImage->Picture(), nullptr);
    EXPECT_EQ(form->RectImage->Picture(), nullptr);
    EXPECT_EQ(Enabled(), "11100");

    // A readable texture afterwards is shown and enables Import and Export again.
    Select(Node(0));
    // The count is still one, so showing the readable texture added no error.
    EXPECT_EQ(errors.size(), 1);
    EXPECT_NE(form->ViewImage->Picture(), nullptr);
    EXPECT_EQ(Enabled(), "11111");
}

TEST_F(MainFormTest, KeyboardSelectionInTheTreeShowsTheNode) {
    Open(Write("track.bl4", winfix::DirectCircuit().file.bytes));
    Activate();
    form->TexsTreeView->setFocus();
    Select(Node(0));
    // Down goes to the next visible row. Node 0 has rectangles below it, so this reaches node 1
    // only while node 0 is collapsed.
    Key(Qt::Key_Down);
    EXPECT_EQ(form->TexsTreeView->Selected(), Node(1));
    EXPECT_EQ(MemoLines().last(), "256 x 256, RGB565 (direct colour)");
}

} // namespace

// Where a rectangle lies on its page (the one rule the outline, export, import and read-out
// share), which rectangle a user means by index or name, and which one a click on the page
// picks.
#include <gtest/gtest.h>

#include <string>

#include "platform/StreamErrors.h"
#include "textures/TextureRegion.h"
#include "textures/TextureRegions.h"

namespace {
TPodTextureRect Rect(const std::string& name, uint32_t left, uint32_t top, uint32_t right,
                     uint32_t bottom) {
    TPodTextureRect r;
    std::copy_n(name.begin(), std::min<size_t>(name.size(), 13), r.Name.begin());
    r.Left = left;
    r.Top = top;
    r.Right = right;
    r.Bottom = bottom;
    return r;
}

TPodTexture Page(int32_t side, std::vector<TPodTextureRect> rects = {}) {
    TPodTexture t;
    t.Width = t.Height = side;
    t.Rects = std::move(rects);
    return t;
}

std::string ErrorOf(const TPodTexture& texture, const std::string& choice) {
    try {
        FindRectangle(texture, choice);
    } catch (const EStreamError& e) {
        return e.what();
    }
    return "";
}
} // namespace

TEST(TextureRegion, EdgesScaleToThePageInclusiveAndClipped) {
    struct Case {
        int32_t side;
        uint32_t left, top, right, bottom;
        TTextureRegion region;
    };
    const Case cases[] = {
        // The whole 0-255 space is the whole page, whatever its size.
        {256, 0, 0, 255, 255, {0, 0, 256, 256}},
        {128, 0, 0, 255, 255, {0, 0, 128, 128}},
        // Left and top inclusive, right and bottom inclusive, each mapped by rounding down.
        {256, 96, 96, 159, 159, {96, 96, 64, 64}},
        {128, 96, 96, 159, 159, {48, 48, 32, 32}},
        {128, 1, 3, 2, 4, {0, 1, 2, 2}},
        {128, 0, 0, 127, 255, {0, 0, 64, 128}},
        // A one-pixel rectangle.
        {256, 7, 9, 7, 9, {7, 9, 1, 1}},
        // Edges past 255 are clipped to the page.
        {256, 200, 0, 1023, 63, {200, 0, 56, 64}},
        {128, 0, 200, 255, 1023, {0, 100, 128, 28}},
        // Wholly off the page, or crossed edges: no pixels.
        {256, 256, 0, 300, 10, {}},
        {128, 0, 400, 10, 500, {}},
        {256, 100, 0, 99, 10, {}},
        {256, 0, 50, 10, 49, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.side) + ": " + std::to_string(c.left) + "," +
                     std::to_string(c.top) + " - " + std::to_string(c.right) + "," +
                     std::to_string(c.bottom));
        const TPodTexture page = Page(c.side);
        const TTextureRegion region =
            RectangleRegion(page, Rect("r", c.left, c.top, c.right, c.bottom));
        if (c.region.Empty()) {
            EXPECT_TRUE(region.Empty());
            EXPECT_THROW(CheckRegion(page, region), EStreamError);
        } else {
            EXPECT_EQ(region, c.region);
            EXPECT_NO_THROW(CheckRegion(page, region));
        }
    }
    // Edges whose product with the width passes 32 bits wrap, as they always did; the region
    // is still clipped to the page.
    const TTextureRegion huge = RectangleRegion(Page(256), Rect("r", 0, 0, 0xFFFFFFFF, 255));
    EXPECT_LE(huge.Left + huge.Width, 256);
}

TEST(TextureRegion, ARectangleIsChosenByIndexOrName) {
    const TPodTexture page =
        Page(256, {Rect("lane_a.tga", 0, 0, 127, 255), Rect("Hub.tga", 96, 96, 159, 159),
                   Rect("hub.TGA", 0, 0, 10, 10), Rect("7", 0, 0, 1, 1),
                   Rect("bad\x1b[2J.tga", 0, 0, 1, 1)});
    EXPECT_EQ(FindRectangle(page, "1"), 1u);
    EXPECT_EQ(FindRectangle(page, "lane_a.tga"), 0u);
    EXPECT_EQ(FindRectangle(page, "LANE_A.TGA"), 0u); // unique in any case
    EXPECT_EQ(FindRectangle(page, "Hub.tga"), 1u);    // an exact match wins
    EXPECT_EQ(FindRectangle(page, "hub.TGA"), 2u);
    const std::string listing =
        "the texture has 5 rectangles: 0 \"lane_a.tga\", 1 \"Hub.tga\", 2 \"hub.TGA\", 3 \"7\", "
        "4 \"bad\\x1B[2J.tga\"";
    EXPECT_EQ(ErrorOf(page, "HUB.tga"),
              "2 rectangles are named \"HUB.tga\" (" + listing + "; choose one by its index)");
    EXPECT_EQ(ErrorOf(page, "hub"),
              "no rectangle is named \"hub\" (" + listing + "; choose one by name or index)");
    // Digits are an index, never a name.
    EXPECT_EQ(ErrorOf(page, "7"), "rectangle index 7 is out of range (" + listing + ")");
    EXPECT_EQ(ErrorOf(page, "99999999999999999999"),
              "rectangle index 99999999999999999999 is out of range (" + listing + ")");
    EXPECT_EQ(ErrorOf(Page(128), "0"),
              "rectangle index 0 is out of range (the texture has no rectangles)");
}

TEST(TextureRegion, AClickPicksTheSmallestRectangleUnderIt) {
    const TPodTexture page =
        Page(256, {Rect("all", 0, 0, 255, 255), Rect("lane_a", 0, 0, 127, 255),
                   Rect("lane_b", 128, 0, 255, 255), Rect("centre", 96, 96, 159, 159),
                   Rect("twin", 96, 96, 159, 159), Rect("crossed", 50, 50, 40, 40)});
    EXPECT_EQ(SmallestRectangleAt(page, 100, 100), 3u); // centre, before its twin
    EXPECT_EQ(SmallestRectangleAt(page, 159, 159), 3u);
    EXPECT_EQ(SmallestRectangleAt(page, 160, 160), 2u);
    EXPECT_EQ(SmallestRectangleAt(page, 45, 45), 1u);
    EXPECT_EQ(SmallestRectangleAt(page, 127, 0), 1u);
    EXPECT_EQ(SmallestRectangleAt(page, 128, 0), 2u);
    EXPECT_EQ(SmallestRectangleAt(page, 256, 0), std::nullopt);
    EXPECT_EQ(SmallestRectangleAt(page, -1, 0), std::nullopt);
    EXPECT_EQ(SmallestRectangleAt(Page(128), 0, 0), std::nullopt);
}

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/StreamErrors.h"
#include "support/TextureContent.h"
#include "textures/PodTextures.h"

using fixtures::Content;
using fixtures::kChainUnitBytes;
using fixtures::Named;
using fixtures::Rect;
using fixtures::RectList;
using fixtures::RepeatedDirectory;
using fixtures::SharedChainDirectories;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// File kinds by Typ and Ver: .bl4 (direct colour), .bl3 (paletted), .bv4 and .ch4 (128-pixel
// direct colour), and the unknown kind.
constexpr uint8_t kCircuit = 1;
constexpr uint8_t kVoiture = 2;
constexpr uint8_t kChrome = 3;
constexpr uint8_t kUnknown = 0;
constexpr uint8_t kDirect = 4;
constexpr uint8_t kPaletted = 3;

constexpr int64_t kBytes256 = 256 * 256 * 2;
constexpr int64_t kBytes128 = 128 * 128 * 2;

std::vector<int32_t> Sides(const TPodTextures& textures) {
    std::vector<int32_t> sides;
    for (const TPodTexture& texture : textures) {
        EXPECT_EQ(texture.Width, texture.Height);
        sides.push_back(texture.Width);
    }
    return sides;
}

// The smallest content with a directory: its marker at offset 12, its record ending at 64.
std::vector<uint8_t> MinimalDirectory() {
    Content content;
    content.Directory({Named("sky_")});
    content.Fill(10);
    return content.Bytes();
}

} // namespace

// --- Scan bounds --------------------------------------------------------------------------

struct BoundCase {
    int32_t size;
    size_t textures;
};

class ScanTexturesBounds : public ::testing::TestWithParam<BoundCase> {};

// Offsets below Size - 53 are examined, so the marker at 12 needs 66 bytes.
TEST_P(ScanTexturesBounds, ExaminesOffsetsBelowSizeMinus53) {
    const std::vector<uint8_t> bytes = MinimalDirectory();
    TPodTextures textures;
    ScanTextures(GetParam().size == 0 ? nullptr : bytes.data(), GetParam().size, kCircuit, kDirect,
                 textures);
    EXPECT_EQ(textures.size(), GetParam().textures);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScanTexturesBounds,
                         ::testing::Values(BoundCase{0, 0}, BoundCase{53, 0}, BoundCase{54, 0},
                                           BoundCase{65, 0}, BoundCase{66, 1}));

TEST(ScanTexturesBoundsTest, EmptyVectorDataIsNoContent) {
    std::vector<uint8_t> empty;
    TPodTextures textures;
    ScanTextures(empty.data(), 0, kCircuit, kDirect, textures);
    EXPECT_TRUE(textures.empty());
}

// --- Markers ------------------------------------------------------------------------------

struct MarkerCase {
    const char* name;
    bool hit;
};

class ScanTexturesMarkers : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(ScanTexturesMarkers, FirstRectangleNameDecidesTheHit) {
    Content content;
    content.Fill(20).Directory({Named(GetParam().name)});
    content.Tail();
    EXPECT_EQ(content.Scan(kCircuit, kDirect).size(), GetParam().hit ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ScanTexturesMarkers,
    ::testing::Values(MarkerCase{"abc.TGA", true}, MarkerCase{"abc.Bmp", true},
                      MarkerCase{"sky_abc", true}, MarkerCase{"x.tGa", true},
                      MarkerCase{"x.bmP", true}, MarkerCase{"SKY_ABC", false},
                      MarkerCase{"Sky_abc", false}, MarkerCase{"sKy_abc", false},
                      MarkerCase{"abc,tga", false}, MarkerCase{"abc\x0Etga", false},
                      MarkerCase{"abc.tg", false}, MarkerCase{"abc.png", false},
                      MarkerCase{"abc_tga", false}));

// The fast candidate search works in blocks; a directory must be found wherever it lies.
TEST(ScanTexturesMarkersTest, FindsTheDirectoryAtEveryAlignment) {
    for (size_t lead = 0; lead < 140; ++lead) {
        Content content;
        content.Fill(lead);
        const size_t at = content.Directory({Named("wall.tga")});
        content.Tail();
        const TPodTextures textures = content.Scan(kCircuit, kDirect);
        ASSERT_EQ(textures.size(), 1u) << "lead " << lead;
        EXPECT_EQ(textures[0].PixData, static_cast<int32_t>(at + 12 + 52)) << "lead " << lead;
    }
}

// --- Directory layout ---------------------------------------------------------------------

TEST(ScanTexturesLayout, ReadsEveryListAndPlacesPixelsOneAfterAnother) {
    Content content;
    content.Fill(16);
    content.Directory({{Rect{"road.tga", 1, 2, 3, 4, 0xA1B2C3D4}, Rect{"line"}, Rect{"kerb"}},
                       {Rect{"grass", 0, 128, 255, 255, 7}}});
    const int32_t rectsEnd = content.Size();
    content.Tail();

    const TPodTextures textures = content.Scan(kCircuit, kDirect);

    ASSERT_EQ(textures.size(), 2u);
    ASSERT_EQ(textures[0].Rects.size(), 3u);
    ASSERT_EQ(textures[1].Rects.size(), 1u);
    const TPodTextureRect& road = textures[0].Rects[0];
    EXPECT_EQ(road.NameText(), "road.tga");
    EXPECT_EQ(road.Left, 1u);
    EXPECT_EQ(road.Top, 2u);
    EXPECT_EQ(road.Right, 3u);
    EXPECT_EQ(road.Bottom, 4u);
    EXPECT_EQ(road.Extra, 0xA1B2C3D4u);
    EXPECT_EQ(textures[0].Rects[2].NameText(), "kerb");
    EXPECT_EQ(textures[1].Rects[0].NameText(), "grass");
    EXPECT_EQ(textures[1].Rects[0].Top, 128u);

    EXPECT_THAT(Sides(textures), ElementsAre(256, 256));
    EXPECT_EQ(textures[0].PalData, 0);
    EXPECT_EQ(textures[1].PalData, 0);
    EXPECT_EQ(textures[0].PixData, rectsEnd);
    EXPECT_EQ(textures[1].PixData, rectsEnd + kBytes256);
}

struct KindCase {
    uint8_t typ;
    uint8_t ver;
    bool paletted;
};

class ScanTexturesKinds : public ::testing::TestWithParam<KindCase> {};

// Ver 3, 6 and 8 are paletted whatever the Typ: one palette right after the records, shared
// by the directory's 256-pixel pages.
TEST_P(ScanTexturesKinds, PalettedVersionsShareOnePalette) {
    Content content;
    content.Fill(30).Directory({Named("a.bmp"), Named("b.bmp")});
    const int32_t rectsEnd = content.Size();
    content.Tail();

    const TPodTextures textures = content.Scan(GetParam().typ, GetParam().ver);

    ASSERT_EQ(textures.size(), 2u);
    if (GetParam().paletted) {
        EXPECT_THAT(Sides(textures), ElementsAre(256, 256));
        EXPECT_EQ(textures[0].PalData, rectsEnd);
        EXPECT_EQ(textures[1].PalData, rectsEnd);
        EXPECT_EQ(textures[0].PixData, rectsEnd + 768);
        EXPECT_EQ(textures[1].PixData, rectsEnd + 768 + 65536);
        EXPECT_TRUE(textures[0].IsPaletted());
    } else {
        EXPECT_EQ(textures[0].PalData, 0);
        EXPECT_EQ(textures[1].PalData, 0);
        EXPECT_EQ(textures[0].PixData, rectsEnd);
        EXPECT_EQ(textures[1].PixData, rectsEnd + textures[0].PixelBytes());
        EXPECT_FALSE(textures[0].IsPaletted());
    }
}

INSTANTIATE_TEST_SUITE_P(FileKinds, ScanTexturesKinds,
                         ::testing::Values(KindCase{1, 3, true}, KindCase{1, 6, true},
                                           KindCase{1, 8, true}, KindCase{2, 3, true},
                                           KindCase{2, 8, true}, KindCase{3, 3, true},
                                           KindCase{4, 3, true}, KindCase{1, 4, false},
                                           KindCase{1, 9, false}, KindCase{2, 4, false},
                                           KindCase{5, 2, false}, KindCase{0, 0, false}));

TEST(ScanTexturesLayout, CutsNamesAfterThirteenCharacters) {
    Content content;
    content.Fill(8).Directory(
        {{Rect{"abcdefghijklmnop.tga"}, Rect{"short"}, Rect{"0123456789abcdefghijklmnopqrstuv"}}});
    content.Tail();

    const TPodTextures textures = content.Scan(kCircuit, kDirect);

    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0].Rects[0].NameText(), "abcdefghijklm");
    EXPECT_EQ(textures[0].Rects[1].NameText(), "short");
    EXPECT_EQ(textures[0].Rects[2].NameText(), "0123456789abc");
}

// A directory whose lists end before its hit: every RectCount zero, the marker after them.
TEST(ScanTexturesLayout, ListsEndingBeforeTheHitResumeBeyondIt) {
    Content content;
    content.Fill(8).Header(1).Word(0);
    const int32_t rectsEnd = content.Size();
    content.Text("xy.tga").Fill(30);
    content.Directory({Named("next.tga")});
    content.Tail();

    const TPodTextures textures = content.Scan(kCircuit, kDirect);

    ASSERT_EQ(textures.size(), 2u);
    EXPECT_TRUE(textures[0].Rects.empty());
    EXPECT_EQ(textures[0].PixData, rectsEnd);
    EXPECT_EQ(textures[1].Rects.size(), 1u);
}

// After a directory the scan goes on past its last record: a marker in a later record is not
// examined, even where it would walk back to a readable directory (here one made of the first
// record's Right, Bottom and Extra words: TextureCount 1, Flag 0, RectCount 0).
TEST(ScanTexturesLayout, SkipsMarkersInLaterRecordsButNotInPixelData) {
    Content content;
    content.Fill(4).Directory({{Rect{"a.tga", 0, 0, 1, 0, 0}, Rect{"b.tga"}}});
    content.Fill(100, 0x11); // pixel bytes of the first texture, holding a whole directory
    content.Directory({Named("inpixels.bmp")});
    content.Tail();

    const TPodTextures textures = content.Scan(kCircuit, kDirect);

    ASSERT_EQ(textures.size(), 2u);
    EXPECT_EQ(textures[0].Rects.size(), 2u);
    EXPECT_EQ(textures[1].Rects[0].NameText(), "inpixels.bmp");
}

// --- Size rules ---------------------------------------------------------------------------

struct DirectoryPlan {
    std::vector<RectList> lists;
    uint32_t flag = 0;
};

struct SizeCase {
    const char* label;
    uint8_t typ;
    uint8_t ver;
    std::vector<DirectoryPlan> directories;
    std::vector<int32_t> sides;
};

class ScanTexturesSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ScanTexturesSizes, FollowsTheSizeRules) {
    Content content;
    for (const DirectoryPlan& plan : GetParam().directories) {
        content.Fill(24).Directory(plan.lists, plan.flag);
    }
    content.Tail();

    const TPodTextures textures = content.Scan(GetParam().typ, GetParam().ver);

    EXPECT_THAT(Sides(textures), ElementsAreArray(GetParam().sides));
    // Within a directory each page's pixels follow the previous page's, at its final size.
    size_t first = 0;
    for (const DirectoryPlan& plan : GetParam().directories) {
        for (size_t i = first + 1; i < first + plan.lists.size() && i < textures.size(); ++i) {
            EXPECT_EQ(textures[i].PixData - textures[i - 1].PixData, textures[i - 1].PixelBytes())
                << "texture " << i;
        }
        first += plan.lists.size();
    }
}

const RectList kFullSize = {Rect{"sky_big", 9, 9, 63, 1023}};

INSTANTIATE_TEST_SUITE_P(
    Rules, ScanTexturesSizes,
    ::testing::Values(SizeCase{"TwoUnflaggedDirectories",
                               kCircuit,
                               kDirect,
                               {{{Named("a.tga")}}, {{Named("b.tga"), Named("c.tga")}}},
                               {256, 128, 128}},
                      SizeCase{"UnknownKindLikeOtherTyps",
                               kUnknown,
                               0,
                               {{{Named("a.tga")}}, {{Named("b.tga")}}},
                               {256, 128}},
                      SizeCase{"FlaggedDirectoryOfThree",
                               kCircuit,
                               kDirect,
                               {{{Named("a.tga"), Named("b.tga"), Named("c.tga")}, 1}},
                               {256, 128, 128}},
                      SizeCase{"FirstFlaggedAfterAnUnflagged",
                               kCircuit,
                               kDirect,
                               {{{Named("a.tga")}}, {{Named("b.tga"), Named("c.tga")}, 0x100}},
                               {256, 256, 128}},
                      SizeCase{"FlaggedCountSpansDirectories",
                               kCircuit,
                               kDirect,
                               {{{Named("a.tga")}, 1}, {{Named("b.tga")}, 1}},
                               {256, 128}},
                      SizeCase{"VoitureAll128",
                               kVoiture,
                               kDirect,
                               {{{Named("a.tga"), Named("b.tga")}, 1}},
                               {128, 128}},
                      SizeCase{"ChromeLoneFullSizeRect",
                               kChrome,
                               kDirect,
                               {{{Named("a.tga"), kFullSize, {kFullSize[0], Rect{"x"}}}}},
                               {128, 256, 128}},
                      SizeCase{"FullSizeRectInOtherTyps",
                               kCircuit,
                               kDirect,
                               {{{Named("a.tga")}}, {{kFullSize}}},
                               {256, 256}},
                      SizeCase{"PalettedIgnoresFlagsAndHits",
                               kCircuit,
                               kPaletted,
                               {{{Named("a.tga")}}, {{Named("b.tga"), Named("c.tga")}, 1}},
                               {256, 256, 256}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ScanTexturesSizesTest, FullSizeRectIsShownAs255AndOnlyInDirectColour) {
    Content content;
    content.Fill(24).Directory({kFullSize});
    content.Tail();

    const TPodTextures direct = content.Scan(kVoiture, kDirect);
    ASSERT_EQ(direct.size(), 1u);
    EXPECT_EQ(direct[0].Width, 256);
    EXPECT_EQ(direct[0].Rects[0].Left, 9u);
    EXPECT_EQ(direct[0].Rects[0].Right, 255u);
    EXPECT_EQ(direct[0].Rects[0].Bottom, 255u);
    // The content keeps its 63 and 1023.
    EXPECT_EQ(content.Bytes()[24 + 12 + 40], 63);

    const TPodTextures paletted = content.Scan(kVoiture, kPaletted);
    ASSERT_EQ(paletted.size(), 1u);
    EXPECT_EQ(paletted[0].Rects[0].Right, 63u);
    EXPECT_EQ(paletted[0].Rects[0].Bottom, 1023u);
}

// --- Hits that yield nothing --------------------------------------------------------------

struct EmptyHitCase {
    const char* label;
    std::vector<uint8_t> lead; // bytes holding one marker hit that yields no texture
};

Content EmptyHit(int32_t textureCount) {
    Content content;
    content.Fill(8).Header(textureCount).List(Named("none.tga")).Fill(8);
    return content;
}

std::vector<EmptyHitCase> EmptyHitCases() {
    std::vector<EmptyHitCase> cases = {
        {"ZeroTextureCount", EmptyHit(0).Bytes()},
        {"NegativeTextureCount", EmptyHit(-1).Bytes()},
        {"LowestTextureCount", EmptyHit(INT32_MIN).Bytes()},
    };
    // More textures than the rest of the content holds rectangle counts for, whose counts, read
    // in order, come to a list that runs past the end.
    for (const int32_t textureCount : {INT32_MAX, 1000}) {
        cases.push_back(
            {textureCount == 1000 ? "TextureCountBeyondTheContent" : "TextureCountPastTheEnd",
             Content()
                 .Fill(8)
                 .Header(textureCount)
                 .List(Named("none.tga"))
                 .Word(0x00FFFFFF)
                 .Fill(8)
                 .Bytes()});
    }
    cases.push_back({"NoZeroByteBeforeTheHit", Content().Fill(20).Text("a.tga").Bytes()});
    cases.push_back(
        {"ZeroByteTooNearTheStart", Content().Fill(5).Word(0).Text("abc.tga").Fill(8).Bytes()});
    // The second list claims more records than the content holds.
    cases.push_back(
        {"RectListPastTheEnd",
         Content().Fill(8).Header(2).List(Named("none.tga")).Word(0x00FFFFFF).Fill(8).Bytes()});
    cases.push_back({"FirstRectCountPastTheEnd",
                     Content().Fill(8).Header(1).Word(0x00FFFFFF).Text("xy.tga").Bytes()});
    return cases;
}

class ScanTexturesEmptyHits : public ::testing::TestWithParam<EmptyHitCase> {};

// Such a hit adds nothing but counts as a hit: the later directory is no longer the file's
// first hit, so its pages are 128 pixels.
TEST_P(ScanTexturesEmptyHits, AddsNothingButCountsAsAHit) {
    Content content;
    content.Text(std::string(GetParam().lead.begin(), GetParam().lead.end())).Fill(4);
    content.Directory({Named("real.tga"), Named("more.tga")});
    content.Tail();

    const TPodTextures textures = content.Scan(kCircuit, kDirect);

    ASSERT_EQ(textures.size(), 2u);
    EXPECT_EQ(textures[0].Rects[0].NameText(), "real.tga");
    EXPECT_THAT(Sides(textures), ElementsAre(128, 128));
}

INSTANTIATE_TEST_SUITE_P(Cases, ScanTexturesEmptyHits, ::testing::ValuesIn(EmptyHitCases()),
                         [](const auto& info) { return std::string(info.param.label); });

// --- Malformed directories ----------------------------------------------------------------

struct PastTheEndCase {
    const char* label;
    Content content;
};

class ScanTexturesPastTheEnd : public ::testing::TestWithParam<PastTheEndCase> {};

// A directory whose last list runs past the end adds none of its pages, not even those whose
// lists fit, and reads nothing beyond the last byte.
TEST_P(ScanTexturesPastTheEnd, AddsNothing) {
    EXPECT_TRUE(GetParam().content.Scan(kCircuit, kDirect).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScanTexturesPastTheEnd,
    ::testing::Values(
        PastTheEndCase{
            "RecordsPastTheEnd",
            Content().Fill(8).Header(3).List(Named("a.tga")).List({Rect{"b"}}).Word(200).Fill(54)},
        PastTheEndCase{"RectCountCutByTheEnd",
                       Content().Fill(8).Header(2).List({Rect{"a.tga"}, Rect{"b"}}).Fill(2)},
        PastTheEndCase{"RecordCutByTheEnd",
                       Content().Fill(8).Header(1).List({Rect{"a.tga"}, Rect{"b"}}).Cut(2)},
        // Empty lists up to the end: the counts themselves run out before the texture count.
        PastTheEndCase{"RectCountsPastTheEnd",
                       Content().Fill(8).Header(1000).List(Named("a.tga")).Fill(60, 0)}),
    [](const auto& info) { return std::string(info.param.label); });

struct NegativeCountCase {
    const char* label;
    int32_t textureCount; // of the directory whose second rectangle count is -1
};

class ScanTexturesNegativeCount : public ::testing::TestWithParam<NegativeCountCase> {};

// Counts are read in order: the negative one raises even where the texture count claims more
// lists than the content could hold.
TEST_P(ScanTexturesNegativeCount, RaisesAndKeepsEarlierTextures) {
    Content content;
    content.Fill(8).Directory({Named("good.tga")});
    content.Fill(20);
    const size_t bad = content.Bytes().size();
    content.Header(GetParam().textureCount).List(Named("bad.tga")).Word(0xFFFFFFFF).Fill(60);
    content.Directory({Named("after.tga")});
    content.Tail();

    TPodTextures textures(1); // the scan appends to what is there
    try {
        ScanTextures(content.Bytes().data(), content.Size(), kCircuit, kDirect, textures);
        FAIL() << "expected EStreamError";
    } catch (const EStreamError& e) {
        char offset[16];
        std::snprintf(offset, sizeof offset, "$%08X", static_cast<unsigned>(bad));
        EXPECT_EQ(std::string(e.what()), std::string("Corrupt texture directory at offset ") +
                                             offset + ": negative rectangle count");
    }
    ASSERT_EQ(textures.size(), 2u);
    EXPECT_EQ(textures[1].Rects[0].NameText(), "good.tga");
}

INSTANTIATE_TEST_SUITE_P(Cases, ScanTexturesNegativeCount,
                         ::testing::Values(NegativeCountCase{"SecondOfTwo", 2},
                                           NegativeCountCase{"TextureCountBeyondTheContent", 1000}),
                         [](const auto& info) { return std::string(info.param.label); });

// Counts that no content could hold are refused before anything is allocated (allocating
// first would ask for tens of gigabytes), and the scan goes on.
TEST(ScanTexturesMalformed, HugeCountsAllocateNothing) {
    Content content;
    content.Fill(8).Header(INT32_MAX).List(Named("a.tga")).Word(0x00FFFFFF).Fill(8);
    content.Fill(8).Header(2).List(Named("b.tga")).Word(0x7FFFFFFF).Fill(8);
    content.Fill(8).Header(1).Word(0x00FFFFFF).Text("c.tga").Fill(8);
    content.Directory({Named("d.tga")});
    content.Tail();

    const TPodTextures textures = content.Scan(kCircuit, kDirect);

    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0].Rects[0].NameText(), "d.tga");
}

// Pixel offsets past the largest stream position are held there, where every read fails.
TEST(ScanTexturesMalformed, PixelOffsetsBeyondInt32AreHeldAtTheLargest) {
    constexpr int32_t kCount = 16385; // 16,384 pages of 131,072 bytes fill 2^31 bytes
    Content content;
    content.Fill(8).Header(kCount).List(Named("a.tga"));
    for (int32_t i = 1; i < kCount; ++i) {
        content.Word(0);
    }
    const int32_t rectsEnd = content.Size();
    content.Tail();

    const TPodTextures textures = content.Scan(kCircuit, kDirect);

    ASSERT_EQ(textures.size(), static_cast<size_t>(kCount));
    EXPECT_EQ(textures[kCount - 2].PixData, rectsEnd + (kCount - 2) * kBytes256);
    EXPECT_EQ(textures[kCount - 1].PixData, INT32_MAX);
}

// Content with no zero byte and a marker every few bytes: every hit walks back to the start.
// The walk back must not cost a pass per hit.
TEST(ScanTexturesMalformed, ManyHitsWithoutZeroBytesScanInOnePass) {
    Content content;
    for (int i = 0; i < 1 << 20; ++i) {
        content.Text("a.tga");
    }
    EXPECT_TRUE(content.Scan(kCircuit, kDirect).empty());
}

// When no zero byte follows a directory, every later marker walks back to it: it is taken once,
// however many markers follow (it used to come back once a marker).
TEST(ScanTexturesMalformed, ADirectoryIsTakenOnce) {
    Content content;
    content.Append(RepeatedDirectory(4096));
    const TPodTextures textures = content.Scan(kCircuit, kDirect);
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0].Rects[0].NameText().substr(0, 8), "road.tga");
    EXPECT_EQ(textures[0].Width, 256);
}

// Walks over the rectangle counts that land on one chain running past the end: each hit's walk
// meets the chain an earlier walk made and stops there, and a directory whose count the chain
// can hold still gets through it, with the textures a walk of its own would give.
TEST(ScanTexturesMalformed, WalksOnOneChainReuseItsEnd) {
    constexpr size_t kUnits = 64;
    for (const size_t small : {size_t{0}, size_t{20}, SIZE_MAX}) {
        SCOPED_TRACE(small);
        Content content;
        content.Append(SharedChainDirectories(kUnits, small, 3));
        const TPodTextures textures = content.Tail().Scan(kCircuit, kDirect);
        if (small == SIZE_MAX) {
            EXPECT_TRUE(textures.empty());
            continue;
        }
        // Its own count of one rectangle, then two chain counts of two each.
        ASSERT_EQ(textures.size(), 3u);
        EXPECT_EQ(textures[0].Rects.size(), 1u);
        EXPECT_EQ(textures[1].Rects.size(), 2u);
        EXPECT_EQ(textures[2].Rects.size(), 2u);
        // Past the records of the second chain count, two units on.
        EXPECT_EQ(textures[0].PixData, static_cast<int32_t>((small + 2) * kChainUnitBytes + 64));
    }
}

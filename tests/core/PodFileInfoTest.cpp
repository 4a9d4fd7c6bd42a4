// The file kind table, the extension lookup and the file report lines.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "pbdf/FileReport.h"
#include "pbdf/PodBdfStream.h"
#include "pbdf/PodFileInfo.h"
#include "platform/FileUtils.h"
#include "platform/TextUtils.h"

// Checks how a file name is matched to a row of the kind table, and how that row and a stream's
// key, block length and size become the ten report lines. The expected rows are typed in by hand,
// so a changed table entry shows up as a difference instead of confirming itself. The path and
// grouping helpers and the rule for saving encoded have tests of their own. No state passes from
// one test to the next.
TEST(PodFileInfo, LookupByExtension) {
    struct Case {
        const char* name;
        const char* ext; // expected row's Ext
    };
    // A name without a known extension still yields a row, the one whose Ext is ".*". For "odd.*"
    // the answer is therefore the same whether the extension is matched or missed.
    const Case cases[] = {
        {"TRACK.BL4", ".bl4"},
        {"track.bl4", ".bl4"},
        {"/games/pod/data/Voiture.Bv8", ".bv8"},
        {"noext", ".*"},
        {"folder.bl4/file", ".*"},    // the last dot lies in a folder name
        {"c:folder.bl4\\file", ".*"}, // a backslash or colon after the dot also ends it
        {"track.bak", ".*"},
        {"track.bl4.bak", ".*"}, // only the last extension counts
        {"odd.*", ".*"},
        {"a.bre", ".bre"},
        {"a.brh", ".brh"},
        {"a.BRT", ".brt"},
        {"a.bl\xC4", ".*"}, // only a-z fold
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(GetPodFileInfo(c.name).Ext, c.ext) << c.name;
    }
    const TPodFileInfo bl4 = GetPodFileInfo("x.bl4");
    EXPECT_EQ(bl4.Typ, 1);
    EXPECT_EQ(bl4.Ver, 4);
    EXPECT_EQ(bl4.Key, 0x4B21u);
    EXPECT_EQ(bl4.Len, 0x1000u);
}

TEST(PodFileInfo, TableRowsAndTypeNames) {
    // Written out by hand from the game's kinds: Ver decides the scan's size rules (paletted
    // or not), Key and Len are shown in the report.
    struct Row {
        int typ;
        int ver;
        const char* ext;
        uint32_t key;
        uint32_t len;
    };
    // Rows are compared by index, so a row added to the table must be added here at the same
    // place.
    const Row rows[] = {
        {0, 0, ".*", 0, 0},
        {1, 3, ".bl3", 0x4B21, 0x1000},
        {1, 4, ".bl4", 0x4B21, 0x1000},
        {1, 6, ".bl6", 0x4B21, 0x1000},
        {1, 8, ".bl8", 0x7A64, 0x900},
        {1, 9, ".bl9", 0x7A64, 0x900},
        {2, 3, ".bv3", 0x4C95, 0x1000},
        {2, 4, ".bv4", 0x4C95, 0x1000},
        {2, 6, ".bv6", 0x4C95, 0x1000},
        {2, 8, ".bv8", 0x63D8, 0x600},
        {2, 9, ".bv9", 0x63D8, 0x600},
        {3, 3, ".ch3", 0x2E47, 0x1000},
        {3, 4, ".ch4", 0x2E47, 0x1000},
        {4, 3, ".bp3", 0x5B13, 0x1000},
        {5, 2, ".bi2", 0x4B21, 0x1000},
        {6, 0, ".bmd", 0x39C6, 0x80},
        {7, 0, ".bbm", 0x1D82, 0x800},
        {8, 0, ".bvb", 0x1D82, 0x800},
        {9, 0, ".bre", 0x6E5B, 0x400},
        {9, 0, ".brh", 0x6E5B, 0x400},
        {9, 0, ".brt", 0x6E5B, 0x400},
    };
    // This has to stop the test on a mismatch, because the loop below indexes the table with the
    // length of the hand-written list.
    ASSERT_EQ(PodFileInfos.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& want = rows[i];
        const TPodFileInfo& row = PodFileInfos[i];
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(row.Typ, want.typ);
        EXPECT_EQ(row.Ver, want.ver);
        EXPECT_STREQ(row.Ext, want.ext);
        EXPECT_EQ(row.Key, want.key);
        EXPECT_EQ(row.Len, want.len);
        // Every row is found by its own extension, in any case.
        std::string upper = std::string("TRACK") + want.ext;
        // Only a to z are lowered by 32, so "TRACK.bl4" becomes "TRACK.BL4" while digits, the dot
        // and the asterisk stay as they are.
        for (char& c : upper) {
            c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        }
        EXPECT_STREQ(GetPodFileInfo(upper).Ext, want.ext);
    }
    // The position in this list is the type number: a row with Typ 1 is reported as "Circuit".
    const char* names[] = {"Unknown", "Circuit", "Voiture", "Chrome", "Police",
                           "Shadow",  "Message", "Bitmap",  "Video",  "Record"};
    for (int t = 0; t < PodTypeCount; ++t) {
        EXPECT_STREQ(PodTypeNames[static_cast<size_t>(t)], names[t]);
    }
}

TEST(FileReport, TenLinesWithExactLabels) {
    TPodBdfStream s;
    s.SetSize(65536);
    s.XorKey = 0x4B21;
    s.BlockLength = 0x1000;
    const std::vector<std::string> expected = {
        "",
        "  XorKey     : $00004B21",
        "  BlockLength: $00001000",
        "  Size       : $00010000 (65,536 Bytes)",
        "",
        "  Typ: Circuit",
        "  Ver: 4",
        "  Ext: '.bl4'",
        "  Key: $00004B21",
        "  Len: $00001000",
    };
    // The name ends in ".BL4" but the report shows '.bl4', because the text comes from the table
    // row and not from the file name.
    EXPECT_EQ(FormatFileReport(s, GetPodFileInfo("city.BL4"), ","), expected);
    s.XorKey = 0xFEDCBA98;
    // A negative length is printed as its 32-bit pattern, so -1 gives $FFFFFFFF and no minus sign.
    s.BlockLength = -1;
    s.SetSize(1234567);
    const std::vector<std::string> lines = FormatFileReport(s, GetPodFileInfo("x.bak"), ".");
    EXPECT_EQ(lines[1], "  XorKey     : $FEDCBA98");
    EXPECT_EQ(lines[2], "  BlockLength: $FFFFFFFF");
    EXPECT_EQ(lines[3], "  Size       : $0012D687 (1.234.567 Bytes)");
    EXPECT_EQ(lines[5], "  Typ: Unknown");
    EXPECT_EQ(lines[7], "  Ext: '.*'");
    EXPECT_EQ(lines[9], "  Len: $00000000");
}

TEST(FileUtils, PathPartsAndGrouping) {
    EXPECT_EQ(ExtractFileName("/a/b/city.bl4"), "city.bl4");
    EXPECT_EQ(ExtractFilePath("/a/b/city.bl4"), "/a/b/");
    EXPECT_EQ(ExtractFilePath("city.bl4"), "");
    EXPECT_EQ(ExtractFileExt("/a.b/city"), "");
    // A trailing dot counts as an extension of just ".", which differs from the empty result for a
    // name without one.
    EXPECT_EQ(ExtractFileExt("city."), ".");
    EXPECT_TRUE(SameTextAscii("ABC.bl4", "abc.BL4"));
    EXPECT_FALSE(SameTextAscii("abc", "abd"));
    EXPECT_EQ(FormatThousands(0, ","), "0");
    EXPECT_EQ(FormatThousands(999, ","), "999");
    EXPECT_EQ(FormatThousands(1000, ","), "1,000");
    // The separator is a string of any length: this one takes two bytes in UTF-8 and is inserted
    // whole between the groups.
    EXPECT_EQ(FormatThousands(2147483647, "\u00a0"), "2\u00a0147\u00a0483\u00a0647");
}

TEST(FileReport, SaveRuleNeedsBlocksAndASixteenBitKey) {
    TPodBdfStream s;
    struct Case {
        uint32_t key;
        int32_t length;
        bool can;
    };
    // 0xFFFF is the last key accepted and 0x10000 the first refused. A key of 0 is accepted as
    // long as the block length is positive, so zero does not mean that the key is missing.
    for (const Case& c : {Case{0x4B21, 0x1000, true}, Case{0xFFFF, 128, true},
                          Case{0x10000, 128, false}, Case{0x4B21, 0, false}, Case{0, 1, true}}) {
        s.XorKey = c.key;
        s.BlockLength = c.length;
        EXPECT_EQ(CanSaveEncoded(s), c.can) << c.key << " " << c.length;
    }
}

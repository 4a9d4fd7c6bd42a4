// The file kind table, the extension lookup and the file report lines.
#include <gtest/gtest.h>

#include "pbdf/FileReport.h"
#include "pbdf/PodBdfStream.h"
#include "pbdf/PodFileInfo.h"
#include "platform/FileUtils.h"
#include "platform/TextUtils.h"

TEST(PodFileInfo, LookupByExtension) {
    struct Case {
        const char* name;
        const char* ext; // expected row's Ext
    };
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
    ASSERT_EQ(PodFileInfos.size(), 21u);
    EXPECT_STREQ(PodFileInfos[4].Ext, ".bl8");
    EXPECT_EQ(PodFileInfos[4].Key, 0x7A64u);
    EXPECT_EQ(PodFileInfos[4].Len, 0x900u);
    EXPECT_STREQ(PodFileInfos[15].Ext, ".bmd");
    EXPECT_EQ(PodFileInfos[15].Len, 0x80u);
    for (const TPodFileInfo& row : PodFileInfos) {
        EXPECT_LT(row.Typ, PodTypeCount);
    }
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
    EXPECT_EQ(FormatFileReport(s, GetPodFileInfo("city.BL4"), ","), expected);
    s.XorKey = 0xFEDCBA98;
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
    EXPECT_EQ(ExtractFileExt("city."), ".");
    EXPECT_TRUE(SameTextAscii("ABC.bl4", "abc.BL4"));
    EXPECT_FALSE(SameTextAscii("abc", "abd"));
    EXPECT_EQ(FormatThousands(0, ","), "0");
    EXPECT_EQ(FormatThousands(999, ","), "999");
    EXPECT_EQ(FormatThousands(1000, ","), "1,000");
    EXPECT_EQ(FormatThousands(2147483647, "\u00a0"), "2\u00a0147\u00a0483\u00a0647");
}

TEST(FileReport, SaveRuleNeedsBlocksAndASixteenBitKey) {
    TPodBdfStream s;
    struct Case {
        uint32_t key;
        int32_t length;
        bool can;
    };
    for (const Case& c : {Case{0x4B21, 0x1000, true}, Case{0xFFFF, 128, true},
                          Case{0x10000, 128, false}, Case{0x4B21, 0, false}, Case{0, 1, true}}) {
        s.XorKey = c.key;
        s.BlockLength = c.length;
        EXPECT_EQ(CanSaveEncoded(s), c.can) << c.key << " " << c.length;
    }
}

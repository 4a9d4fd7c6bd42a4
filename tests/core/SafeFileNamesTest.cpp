// File names made from hostile names in a file's content: nothing that leaves the folder, hides,
// names a device or breaks a terminal, and no two files that a case-blind file system would
// take for one.
#include <gtest/gtest.h>

#include <string>

#include "platform/SafeFileNames.h"

namespace {
std::string Repeat(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) {
        repeated += text;
    }
    return repeated;
}
} // namespace

TEST(SafeFileNames, HostileNamesBecomePlainNames) {
    struct Case {
        std::string name; // Latin-1 bytes, as in a file
        std::string safe; // UTF-8
    };
    const Case cases[] = {
        {"lane_a.tga", "lane_a.tga"},
        // Folders, parents, roots, drives and streams.
        {"../../etc/passwd", "_._etc_passwd"},
        {"..", "_"},
        {"/abs", "_abs"},
        {"a\\b\\c", "a_b_c"},
        {"C:x.tga", "C_x.tga"},
        {"x.tga:stream", "x.tga_stream"},
        {"a..b", "a.b"},
        // Control bytes (C0, DEL, C1) and the characters Windows forbids.
        {std::string("a\0b", 3), "a_b"},
        {"\x1b[2J\r\n", "_[2J__"},
        {"x\x7f\x85\x9fy", "x___y"},
        {"<>\"|?*", "______"},
        // Leading and trailing dots and spaces.
        {" .hidden. ", "hidden"},
        {". . .", "_"},
        {"", "_"},
        // Device names, with or without an extension, in any case.
        {"CON", "CON_"},
        {"con.tga", "con_.tga"},
        {"Nul.tar.gz", "Nul_.tar.gz"},
        {"prn", "prn_"},
        {"aux.bmp", "aux_.bmp"},
        {"COM1", "COM1_"},
        {"lpt9.png", "lpt9_.png"},
        {"COM\xb9", "COM\xc2\xb9_"}, // COM¹
        {"COM0", "COM0"},
        {"CONSOLE", "CONSOLE"},
        {"xcon", "xcon"},
        // Latin-1 letters as UTF-8.
        {"\xc9t\xe9.tga", "\xc3\x89t\xc3\xa9.tga"},
        // Long names are cut between characters, to 120 bytes of UTF-8.
        {std::string(200, 'a'), std::string(120, 'a')},
        {std::string(100, '\xe9'), Repeat("\xc3\xa9", 60)},
        {std::string(119, 'a') + ".b", std::string(119, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string safe = SafeFileName(c.name);
        EXPECT_EQ(safe, c.safe);
        EXPECT_TRUE(IsSafeFileName(safe));
        EXPECT_LE(safe.size(), MaxSafeFileNameBytes);
    }
    // Names from elsewhere (a manifest) are held to the rule.
    for (const char* unsafe :
         {"../x.tga", "/tmp/x.tga", "a/b.tga", "C:\\x.tga", "CON.tga", ".x", "x.", "", "a..tga",
          "x\x01.tga", "\xe6\x97\xa5.tga", "\xe9.tga", "\xc3"}) {
        EXPECT_FALSE(IsSafeFileName(unsafe)) << unsafe;
    }
}

TEST(SafeFileNames, NamesOfOneFolderDifferInMoreThanCase) {
    TSafeFileNames names;
    EXPECT_TRUE(names.Claim("city.bl4.regions.json"));
    EXPECT_EQ(names.Add("lane.tga", "tga"), "lane.tga.tga");
    EXPECT_EQ(names.Add("lane", "tga"), "lane.tga");
    EXPECT_EQ(names.Add("LANE", "tga"), "LANE-2.tga");
    EXPECT_EQ(names.Add("Lane", "tga"), "Lane-3.tga");
    EXPECT_EQ(names.Add("lane-2", "tga"), "lane-2-2.tga");
    EXPECT_EQ(names.Add("lane", "png"), "lane.png");
    // Latin-1 capitals fold too: case-blind file systems take them for one name.
    EXPECT_EQ(names.Add("\xe9t\xe9", "tga"), "\xc3\xa9t\xc3\xa9.tga");
    EXPECT_EQ(names.Add("\xc9T\xc9", "tga"), "\xc3\x89T\xc3\x89-2.tga");
    // Names that become one safe name clash too.
    EXPECT_EQ(names.Add("a/b", "tga"), "a_b.tga");
    EXPECT_EQ(names.Add("a:b", "tga"), "a_b-2.tga");
    EXPECT_EQ(names.Add("CITY.BL4.REGIONS", "json"), "CITY.BL4.REGIONS-2.json");
    EXPECT_FALSE(names.Claim("Lane.TGA"));
    EXPECT_TRUE(names.Claim("other.tga"));
    // A long stem leaves room for its suffix and extension.
    const std::string a = names.Add(std::string(200, 'x'), "tga");
    const std::string b = names.Add(std::string(200, 'X'), "tga");
    EXPECT_EQ(b.substr(b.size() - 6), "-2.tga");
    EXPECT_LE(b.size(), MaxSafeFileNameBytes);
    EXPECT_TRUE(IsSafeFileName(a));
    EXPECT_TRUE(IsSafeFileName(b));
}

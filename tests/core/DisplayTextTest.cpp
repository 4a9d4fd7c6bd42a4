// Names from files shown on a terminal or in a message: characters kept, control characters and
// broken UTF-8 as \xHH, so that no name can move the cursor or break a line of output.
#include <gtest/gtest.h>

#include <string>

#include "platform/TextUtils.h"

TEST(DisplayText, ControlBytesAreEscapedAndCharactersKept) {
    struct Case {
        std::string text;
        std::string latin1; // the text read as Latin-1 (the game's names)
        std::string utf8;   // the text read as UTF-8 (names in a manifest)
    };
    const Case cases[] = {
        {"lane_a.tga", "lane_a.tga", "lane_a.tga"},
        {"\x1b[2J\r\n\t\x7f", "\\x1B[2J\\x0D\\x0A\\x09\\x7F", "\\x1B[2J\\x0D\\x0A\\x09\\x7F"},
        {std::string("a\0b", 3), "a\\x00b", "a\\x00b"},
        // é in Latin-1 (E9), and as UTF-8 (C3 A9).
        {"\xe9", "\xc3\xa9", "\\xE9"},
        {"\xc3\xa9", "\xc3\x83\xc2\xa9", "\xc3\xa9"},
        // C1 controls: bytes 80-9F in Latin-1, C2 80-C2 9F in UTF-8.
        {"\x9b"
         "1m",
         "\\x9B1m", "\\x9B1m"},
        {"\xc2\x9b"
         "1m",
         "\xc3\x82\\x9B1m", "\\xC2\\x9B1m"},
        // UTF-8 beyond Latin-1 is kept; overlong, surrogate and cut characters are not.
        {"\xe6\x97\xa5", "\xc3\xa6\\x97\xc2\xa5", "\xe6\x97\xa5"},
        {"\xc0\xaf", "\xc3\x80\xc2\xaf", "\\xC0\\xAF"},
        {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\\x80", "\\xED\\xA0\\x80"},
        {"\xe6\x97", "\xc3\xa6\\x97", "\\xE6\\x97"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Latin1DisplayText(c.text), c.latin1);
        EXPECT_EQ(Utf8DisplayText(c.text), c.utf8);
    }
    EXPECT_EQ(Latin1ToUtf8("\xc9t\xe9\x01"), "\xc3\x89t\xc3\xa9\x01");
}

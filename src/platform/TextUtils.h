#pragma once
// Text helpers in the program's terms: ASCII case folding, and the number forms of the reports
// and messages.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Equal when equal after folding the ASCII letters A-Z to a-z; other bytes compare exactly.
bool SameTextAscii(std::string_view a, std::string_view b);

// The decimal digits of value with separator between groups of three ("65536" -> "65,536").
std::string FormatThousands(int64_t value, std::string_view separator);

// Eight upper-case hexadecimal digits of value's 32 bits ("$" not included).
std::string Hex8(uint32_t value);

// The text with its one "%s" replaced by arg.
std::string FormatText(std::string_view text, std::string_view arg);
// The text with its "%dx%d" replaced by width and height in decimal.
std::string FormatSizeText(std::string_view text, int width, int height);

// Latin-1 bytes (the game's names) as UTF-8: bytes below 0x80 as they are, each other byte as
// the two-byte form of the character it stands for.
std::string Latin1ToUtf8(std::string_view latin1);

// Latin-1 bytes as UTF-8 text fit for a terminal or a message: as Latin1ToUtf8, but each
// control byte (0x00-0x1F, 0x7F and the C1 range 0x80-0x9F) as \xHH, so that a name from a
// file's content cannot move the cursor, clear a terminal or break a line of output.
std::string Latin1DisplayText(std::string_view latin1);

// UTF-8 text from elsewhere (a name in a manifest) fit for a terminal or a message: its
// characters as they are, but control characters (C0, DEL, C1) and bytes that are not part of
// a valid UTF-8 character as \xHH.
std::string Utf8DisplayText(std::string_view utf8);

// UTF-8 text back to Latin-1 bytes: none when it holds a character beyond U+00FF or is not
// valid UTF-8.
std::optional<std::string> Utf8ToLatin1(std::string_view text);

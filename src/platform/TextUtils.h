#pragma once
// Text helpers in the program's terms: ASCII case folding, and the number forms of the reports
// and messages.

#include <cstdint>
#include <string>
#include <string_view>

// Equal when equal after folding the ASCII letters A-Z to a-z; other bytes compare exactly.
bool SameTextAscii(std::string_view a, std::string_view b);

// The decimal digits of value with separator between groups of three ("65536" -> "65,536").
std::string FormatThousands(int64_t value, std::string_view separator);

// Eight upper-case hexadecimal digits of value's 32 bits ("$" not included).
std::string Hex8(uint32_t value);

// text with its control bytes (0x00-0x1F, 0x7F) as \xHH, so that a name from a file's content
// or a file name cannot move the cursor, clear a terminal or break a line of output.
std::string EscapeControlBytes(std::string_view text);

// The text with its one "%s" replaced by arg.
std::string FormatText(std::string_view text, std::string_view arg);
// The text with its "%dx%d" replaced by width and height in decimal.
std::string FormatSizeText(std::string_view text, int width, int height);

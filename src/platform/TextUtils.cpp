/*
 * Converts text between Latin-1, UTF-8 and a display form, and fills in numbers and message
 * templates. Both Latin-1 encoders write through AppendLatin1, and both display functions send
 * control bytes to AppendEscaped. Utf8DisplayText first asks Utf8CharLength how far a character
 * reaches, while Utf8ToLatin1 does its own narrower check and undoes Latin1ToUtf8. No state is
 * kept between calls.
 */
#include "platform/TextUtils.h"

#include <algorithm>
#include <cstdio>

bool SameTextAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    // Bytes from 0x80 up fall outside the range whether char is signed or not, so they pass
    // unchanged.
    auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    for (size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return true;
}

std::string FormatThousands(int64_t value, std::string_view separator) {
    const bool negative = value < 0;
    // Negating as unsigned keeps the lowest int64_t defined: -2^63 converts to 2^63, and 0 minus
    // that wraps to 2^63 again, where -value would overflow.
    const uint64_t magnitude =
        negative ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // Counts the digits still to come: in "65536", i = 2 leaves 3, giving "65,536". The i > 0
        // test keeps "536" from starting with a separator.
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out += separator;
        }
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

std::string Hex8(uint32_t value) {
    // Eight digits and the terminating null.
    char text[9];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

// The text with its one "%s" replaced by arg.
std::string FormatText(std::string_view text, std::string_view arg) {
    // Only the first "%s" is filled, and arg is dropped when there is none. Joining pieces instead
    // of calling printf leaves other percent signs as they are.
    const size_t at = text.find("%s");
    if (at == std::string_view::npos) {
        return std::string(text);
    }
    std::string out(text.substr(0, at));
    out += arg;
    out += text.substr(at + 2);
    return out;
}

// The text with its "%dx%d" replaced by width and height in decimal.
std::string FormatSizeText(std::string_view text, int width, int height) {
    const size_t at = text.find("%dx%d");
    if (at == std::string_view::npos) {
        return std::string(text);
    }
    std::string out(text.substr(0, at));
    out += std::to_string(width) + "x" + std::to_string(height);
    out += text.substr(at + 5);
    return out;
}

namespace {
// byte as \xHH.
void AppendEscaped(std::string& out, unsigned char byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
}

void AppendLatin1(std::string& out, unsigned char c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else {
        // The byte's top two bits go into the lead and its low six into the second byte: 0xE9
        // becomes 0xC3 0xA9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}
} // namespace

std::string Latin1ToUtf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (const char c : latin1) {
        AppendLatin1(out, static_cast<unsigned char>(c));
    }
    return out;
}

std::string Latin1DisplayText(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (const char c : latin1) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || (byte >= 0x7F && byte < 0xA0)) {
            AppendEscaped(out, byte);
        } else {
            AppendLatin1(out, byte);
        }
    }
    return out;
}

namespace {
// The length of the valid UTF-8 character at text[at] (2 to 4 bytes, its lead byte at least
// 0xC2), or 0.
size_t Utf8CharLength(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // Provisional: a lead below 0xE0 counts as 2 until the next test rejects those that cannot
    // start a character. The caller must pass at inside the text.
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead < 0xC2 || lead > 0xF4 || at + length > text.size()) {
        return 0;
    }
    // Keeps the lead's payload bits: the mask is 0x1F for two bytes, 0x0F for three and 0x07 for
    // four.
    uint32_t code = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        // E2 82 AC runs 0x02, 0x82, 0x20AC.
        code = (code << 6) | (next & 0x3F);
    }
    // No overlong forms, no surrogates, nothing past U+10FFFF.
    const uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    // E0 80 80 decodes to 0, below 0x800, and ED A0 80 to 0xD800, so both are refused despite
    // well-formed bytes.
    if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
        return 0;
    }
    return length;
}
} // namespace

std::string Utf8DisplayText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[at]);
        if (byte < 0x80) {
            if (byte < 0x20 || byte == 0x7F) {
                AppendEscaped(out, byte);
            } else {
                out += static_cast<char>(byte);
            }
            ++at;
            continue;
        }
        const size_t length = Utf8CharLength(utf8, at);
        // C1 controls are U+0080 to U+009F: C2 80 to C2 9F.
        const bool c1 =
            length == 2 && byte == 0xC2 && static_cast<unsigned char>(utf8[at + 1]) < 0xA0;
        if (length == 0 || c1) {
            // An invalid sequence gives up one byte only, so the scan resumes at the very next
            // one; a C1 control has both its bytes escaped, C2 85 becoming \xC2\x85.
            for (size_t k = 0; k < std::max<size_t>(length, 1); ++k) {
                AppendEscaped(out, static_cast<unsigned char>(utf8[at + k]));
            }
            at += std::max<size_t>(length, 1);
        } else {
            out.append(utf8.substr(at, length));
            at += length;
        }
    }
    return out;
}

std::optional<std::string> Utf8ToLatin1(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out += text[i];
            continue;
        }
        // Only the two-byte forms of U+0080 to U+00FF: lead byte 0xC2 or 0xC3.
        if ((byte != 0xC2 && byte != 0xC3) || i + 1 >= text.size()) {
            return std::nullopt;
        }
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        // Lead 0xC2 yields 0x80 to 0xBF and 0xC3 yields 0xC0 to 0xFF: C3 A9 gives 0xC0 | 0x29 =
        // 0xE9.
        out += static_cast<char>((byte & 0x03) << 6 | (next & 0x3F));
        // Passes the second byte; the loop's own step passes the lead.
        ++i;
    }
    return out;
}

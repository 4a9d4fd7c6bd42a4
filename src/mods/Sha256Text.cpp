// TSha256 as text: 64 lower-case hexadecimal digits (no hashing here, so that a build without
// the hash library still reads and writes manifests).
#include "mods/TextureHash.h"

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

std::string TSha256::Hex() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * Bytes.size());
    for (const uint8_t byte : Bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

std::optional<TSha256> TSha256::FromHex(std::string_view text) {
    TSha256 digest;
    if (text.size() != 2 * digest.Bytes.size()) {
        return std::nullopt;
    }
    for (size_t i = 0; i < digest.Bytes.size(); ++i) {
        const int high = HexDigit(text[2 * i]);
        const int low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        digest.Bytes[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return digest;
}

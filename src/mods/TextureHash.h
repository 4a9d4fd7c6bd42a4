#pragma once
// SHA-256 digests of texture bytes, as a mod pack names the texture it was made for and the one
// it brings: the pixels, then for a paletted texture the 768-byte palette its directory shares.
// In manifests and the journal a digest is written as 64 lower-case hexadecimal digits.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct TTextureBytes;

struct TSha256 {
    std::array<uint8_t, 32> Bytes{};

    bool operator==(const TSha256&) const = default;
    auto operator<=>(const TSha256&) const = default;

    std::string Hex() const;
    // 64 hexadecimal digits (either case), else none.
    static std::optional<TSha256> FromHex(std::string_view text);
};

// The digest of size bytes at data.
TSha256 Sha256Of(const uint8_t* data, size_t size);

// The digest of the texture's pixels followed by its palette.
TSha256 TextureBytesHash(const TTextureBytes& bytes);

#pragma once
// The message texts of the mod packs that more than one place shows.

namespace PackMessages {
inline constexpr const char* SNotAvailable =
    "Mod packs are not available in this build (it was made without libzip and nettle)";
inline constexpr const char* SCancelled = "Cancelled";
// An entry whose texture is neither the stock one nor the pack's.
inline constexpr const char* SNotMadeFor =
    "not the texture this pack was made for (already changed by another mod, or another "
    "version of the game)";
} // namespace PackMessages

#include "platform/SafeFileNames.h"

#include <algorithm>
#include <array>

#include "platform/TextUtils.h"

namespace {
bool Forbidden(unsigned char c) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
        return true; // control bytes, C0 and C1
    }
    constexpr std::string_view kWindowsForbidden = "/\\:<>\"|?*";
    return kWindowsForbidden.find(static_cast<char>(c)) != std::string_view::npos;
}

size_t Utf8Bytes(std::string_view latin1) {
    return latin1.size() +
           static_cast<size_t>(std::count_if(latin1.begin(), latin1.end(), [](char c) {
               return static_cast<unsigned char>(c) >= 0x80;
           }));
}

char FoldLatin1(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // A-Z, and the Latin-1 capitals from À to Þ but for the multiplication sign.
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7)) {
        return static_cast<char>(byte + 0x20);
    }
    return c;
}

std::string Folded(std::string_view latin1) {
    std::string folded(latin1);
    std::transform(folded.begin(), folded.end(), folded.begin(), FoldLatin1);
    return folded;
}

bool IsDeviceDigit(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (c >= '1' && c <= '9') || byte == 0xB9 || byte == 0xB2 || byte == 0xB3; // ¹ ² ³
}

// Whether the part of a name before its first dot is a device name Windows reserves.
bool ReservedByWindows(std::string_view part) {
    const std::string folded = Folded(part);
    constexpr std::array<std::string_view, 4> kDevices = {"con", "prn", "aux", "nul"};
    if (std::find(kDevices.begin(), kDevices.end(), folded) != kDevices.end()) {
        return true;
    }
    return folded.size() == 4 && (folded.starts_with("com") || folded.starts_with("lpt")) &&
           IsDeviceDigit(folded[3]);
}

void TrimDotsAndSpaces(std::string& name) {
    const auto trimmed = [](char c) { return c == '.' || c == ' '; };
    const auto end = std::find_if_not(name.rbegin(), name.rend(), trimmed).base();
    name.erase(end, name.end());
    name.erase(name.begin(), std::find_if_not(name.begin(), name.end(), trimmed));
}

// The rule of SafeFileName on Latin-1, the result's UTF-8 form at most budget bytes.
std::string SafeLatin1(std::string_view name, size_t budget) {
    std::string safe;
    safe.reserve(name.size() + 1);
    for (const char c : name) {
        if (Forbidden(static_cast<unsigned char>(c))) {
            safe += '_';
        } else if (c != '.' || safe.empty() || safe.back() != '.') {
            safe += c;
        }
    }
    TrimDotsAndSpaces(safe);
    const size_t dot = std::min(safe.find('.'), safe.size());
    if (ReservedByWindows(std::string_view(safe).substr(0, dot))) {
        safe.insert(dot, 1, '_');
    }
    while (Utf8Bytes(safe) > budget) {
        safe.pop_back();
    }
    TrimDotsAndSpaces(safe);
    return safe.empty() ? "_" : safe;
}
} // namespace

std::string SafeFileName(std::string_view latin1Name) {
    return Latin1ToUtf8(SafeLatin1(latin1Name, MaxSafeFileNameBytes));
}

bool IsSafeFileName(std::string_view utf8Name) {
    const std::optional<std::string> latin1 = Utf8ToLatin1(utf8Name);
    return latin1 && SafeFileName(*latin1) == utf8Name;
}

bool TSafeFileNames::Taken(const std::string& latin1Name) const {
    return folded_.contains(Folded(latin1Name));
}

std::string TSafeFileNames::Add(std::string_view latin1Stem, std::string_view extension) {
    // Room for the dot, the extension and a suffix of up to 11 characters.
    const size_t budget = MaxSafeFileNameBytes - 1 - extension.size() - 11;
    const std::string stem = SafeLatin1(latin1Stem, budget);
    std::string dotExtension(1, '.');
    dotExtension.append(extension);
    std::string name = stem + dotExtension;
    for (unsigned suffix = 2; Taken(name); ++suffix) {
        // Appended one piece at a time: GCC's -Wrestrict mistakes a chain of sums for overlap.
        name.assign(stem).append(1, '-').append(std::to_string(suffix)).append(dotExtension);
    }
    folded_.insert(Folded(name));
    return Latin1ToUtf8(name);
}

bool TSafeFileNames::Claim(std::string_view utf8Name) {
    const std::optional<std::string> latin1 = Utf8ToLatin1(utf8Name);
    return latin1 && folded_.insert(Folded(*latin1)).second;
}

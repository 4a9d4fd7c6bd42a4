/*
 * Splits path text by searching it, without asking the file system, and converts names between
 * UTF-8 text and std::filesystem::path. The name and folder helpers cut after the same separator,
 * so folder plus name gives the path back.
 */
#include "platform/FileUtils.h"

namespace {
// What ends a folder's name: '/' everywhere, and on Windows also '\\' and a drive's colon.
constexpr bool kWindowsNames = std::filesystem::path::preferred_separator == L'\\';
constexpr std::string_view kSeparators = kWindowsNames ? "/\\:" : "/";

std::string_view::size_type LastSeparator(std::string_view path) {
    return path.find_last_of(kSeparators);
}
} // namespace

std::string ExtractFileExt(std::string_view path) {
    const auto dot = path.find_last_of('.');
    if (dot == std::string_view::npos) {
        return {};
    }
    // A dot in a folder's name starts no extension: in "a.b/c" the last dot is at 1 and a slash
    // follows at 3, so the result is empty.
    if (path.find_first_of("/\\:", dot) != std::string_view::npos) {
        return {};
    }
    return std::string(path.substr(dot));
}

std::string ExtractFileName(std::string_view path) {
    const auto sep = LastSeparator(path);
    return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

std::string ExtractFilePath(std::string_view path) {
    const auto sep = LastSeparator(path);
    return sep == std::string_view::npos ? std::string() : std::string(path.substr(0, sep + 1));
}

std::filesystem::path Utf8Path(std::string_view path) {
    // The char8_t elements tell path that the bytes are UTF-8.
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string Utf8Text(const std::filesystem::path& path, bool generic) {
    const std::u8string text = generic ? path.generic_u8string() : path.u8string();
    return std::string(text.begin(), text.end());
}

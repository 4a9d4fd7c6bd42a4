/*
 * Builds temporary file names beside a target, first a template and then a name drawn from it.
 * Nothing here checks that a name is free, so callers create the file exclusively and draw again
 * on a clash.
 */
#include "platform/PendingFile.h"

#include <random>
#include <string_view>

#include "platform/FileUtils.h"

std::string FolderOfTarget(const std::string& targetName) {
    const std::string folder = ExtractFilePath(targetName);
    return folder.empty() ? std::string(".") : folder;
}

std::string PendingNameTemplate(const std::string& targetName, size_t nameMax) {
    constexpr std::string_view kSuffix = ".velvane-XXXXXX";
    const std::string name = ExtractFileName(targetName);
    // The extra 1 is the leading dot: a nameMax of 255 leaves 255 - 15 - 1 = 239 bytes. At 16 or
    // less the room is 0, since the unsigned subtraction would wrap.
    const size_t room = nameMax > kSuffix.size() + 1 ? nameMax - kSuffix.size() - 1 : 0;
    size_t keep = name.size() < room ? name.size() : room;
    // Never end inside a UTF-8 character: back off over its continuation bytes.
    while (keep > 0 && keep < name.size() &&
           (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) {
        --keep;
    }
    return ExtractFilePath(targetName) + "." + name.substr(0, keep) + std::string(kSuffix);
}

std::string RandomPendingName(std::string pattern) {
    static constexpr std::string_view kChars =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, kChars.size() - 1);
    for (size_t i = pattern.size() - 6; i < pattern.size(); ++i) {
        pattern[i] = kChars[pick(random)];
    }
    return pattern;
}

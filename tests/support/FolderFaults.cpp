/*
 * Turns a folder tree into a map from relative path to bytes, so that two snapshots compare with
 * ==.
 */
#include "FolderFaults.h"

#include "TempFiles.h"

namespace fixtures {

std::map<std::string, Bytes> FolderBytes(const std::filesystem::path& folder) {
    std::map<std::string, Bytes> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // Folders leave no entry, so making an empty one goes unseen.
        if (entry.is_regular_file()) {
            // '/' between folders on every system.
            const std::u8string key =
                std::filesystem::relative(entry.path(), folder).generic_u8string();
            files[std::string(key.begin(), key.end())] = ReadFile(PathText(entry.path()));
        }
    }
    return files;
}

} // namespace fixtures

/*
 * Checks a path from a pack in two stages: first as text alone, then component by component on the
 * disk. PackPathProblem needs no file system and gives the first reason for refusal it meets.
 * ResolveGameFile runs it before touching the disk, then walks down from the root that
 * GameFolderPath made canonical, resolving links and letter case at each step. That root has to be
 * canonical, because the test for staying inside the folder compares path components and does not
 * look at the disk. Refusals of a pack's path come back as text; an unusable game folder raises an
 * error.
 */
#include "mods/PackPaths.h"

#include <array>
#include <filesystem>
#include <system_error>
#include <vector>

#include "mods/PackFormat.h"
#include "pbdf/PodFileInfo.h"
#include "platform/FileUtils.h"
#include "platform/StreamErrors.h"
#include "platform/TextUtils.h"

namespace fs = std::filesystem;

namespace {
// Names Windows gives to devices, whatever extension follows them.
constexpr std::array<std::string_view, 6> kReservedNames = {"CON", "PRN",    "AUX",
                                                            "NUL", "CONIN$", "CONOUT$"};

// The base ends at the first dot and case is ignored, so "nul.bl4" and "Com1.tar.bl4" are both
// reserved, while "COM10.bl4" is not: its base has five characters.
bool IsReservedName(std::string_view component) {
    const std::string_view base = component.substr(0, component.find('.'));
    for (const std::string_view name : kReservedNames) {
        if (SameTextAscii(base, name)) {
            return true;
        }
    }
    // COM0-COM9 and LPT0-LPT9.
    return base.size() == 4 &&
           (SameTextAscii(base.substr(0, 3), "COM") || SameTextAscii(base.substr(0, 3), "LPT")) &&
           base[3] >= '0' && base[3] <= '9';
}

std::string ComponentProblem(std::string_view component) {
    // This comes first because back() below must not be called on an empty component.
    if (component.empty()) {
        return "an empty folder name (two slashes, or a slash at the start or the end)";
    }
    if (component == "." || component == "..") {
        std::string problem = "'"; // appended: GCC 12 sees an overlap in "'" + text
        problem += component;
        return problem + "' as a folder name";
    }
    if (component.size() > packs::MaxPathComponent) {
        return "a name longer than " + std::to_string(packs::MaxPathComponent) + " bytes";
    }
    // Windows drops such endings when it opens a name, so two spellings would mean one file.
    if (component.back() == '.' || component.back() == ' ') {
        return "a name ending in a dot or a space";
    }
    if (IsReservedName(component)) {
        return "a device name Windows reserves";
    }
    return {};
}

// The path inside root (both without links), or none when it lies outside.
bool Inside(const fs::path& root, const fs::path& path) {
    // The comparison goes by whole components: against /games/pod, the path /games/pod2/a gives
    // "../pod2/a" and is outside, though the text begins alike. The result is empty when the two
    // share no root, such as two drives, and "." for the root itself, which does not count as
    // inside.
    const fs::path relative = path.lexically_relative(root);
    if (relative.empty() || relative == ".") {
        return false;
    }
    const auto first = relative.begin();
    return *first != ".." && !relative.is_absolute();
}

// The entry of folder whose name is component in another letter case, when exactly one is.
// Sets ambiguous when several are.
fs::path FindIgnoringCase(const fs::path& folder, std::string_view component, bool& ambiguous) {
    fs::path found;
    std::error_code ec;
    size_t seen = 0;
    // An unreadable folder, or a file in place of a folder, ends the loop through ec without
    // throwing; with no match so far the caller gets an empty path.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Counts the entries looked at, not the matches, so a huge folder cannot hold up the
        // search.
        if (++seen > packs::MaxFolderEntries) {
            break;
        }
        if (SameTextAscii(Utf8Text(it->path().filename()), component)) {
            if (!found.empty()) {
                ambiguous = true;
                return {};
            }
            found = it->path();
        }
    }
    return found;
}
} // namespace

std::string PackPathProblem(std::string_view path) {
    if (path.empty()) {
        return "the path is empty";
    }
    if (path.size() > packs::MaxPathText) {
        return "the path is longer than " + std::to_string(packs::MaxPathText) + " bytes";
    }
    for (const char c : path) {
        // Where char is signed, the bytes of a UTF-8 letter are negative and would pass for
        // control bytes without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return "the path holds a control byte";
        }
        if (c == '\\') {
            return "the path holds a backslash (paths use forward slashes)";
        }
        if (c == ':') {
            return "the path holds a colon (a drive letter or a stream name)";
        }
        if (c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*') {
            return "the path holds a character Windows does not allow in names";
        }
    }
    if (path.front() == '/') {
        return "the path is absolute (it must be relative to the game folder)";
    }
    // For "data/city.bl4" the first slash is at 4, giving "data"; start becomes 5 and the rest is
    // the last component. A trailing slash leaves an empty last component, which is refused.
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        const std::string_view component =
            path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        if (const std::string problem = ComponentProblem(component); !problem.empty()) {
            std::string holds = "the path holds ";
            return holds += problem;
        }
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    if (GetPodFileInfo(path).Typ == 0) {
        return "the path does not end in the extension of a known data file kind";
    }
    return {};
}

std::string GameFolderPath(const std::string& gameDir) {
    std::error_code ec;
    const fs::path root = fs::canonical(Utf8Path(gameDir), ec);
    if (ec || !fs::is_directory(root, ec)) {
        // A path that exists but is no folder leaves ec clear, so the error needs a cause set
        // here.
        if (!ec) {
            ec = std::make_error_code(std::errc::not_a_directory);
        }
        throw EStreamError::NamingFile("Cannot open game folder " + gameDir, gameDir, ec);
    }
    return Utf8Text(root);
}

TGameFilePath ResolveGameFile(const std::string& gameFolder, std::string_view path) {
    TGameFilePath result;
    if (std::string problem = PackPathProblem(path); !problem.empty()) {
        result.Problem = std::move(problem);
        return result;
    }
    const fs::path root = Utf8Path(gameFolder);
    fs::path current = root;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string_view component =
            path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        fs::path next = current / Utf8Path(component);
        std::error_code ec;
        // symlink_status does not follow a link, so a dangling one counts as present and fails in
        // canonical below. The exact spelling is tried first: two names differing only in case are
        // ambiguous only when neither is spelled as asked.
        if (!fs::exists(fs::symlink_status(next, ec))) {
            bool ambiguous = false;
            next = FindIgnoringCase(current, component, ambiguous);
            if (ambiguous) {
                result.Problem = "several names in the game folder differ from it only in "
                                 "letter case";
                return result;
            }
            if (next.empty()) {
                result.Problem = "no such data file in the game folder";
                return result;
            }
        }
#ifdef _WIN32
        else {
            // Windows opens a name in any letter case: the path found keeps the folder's own
            // spelling, so that one file has one name in the journal whatever a pack wrote.
            bool ambiguous = false;
            // Several matches give an empty path here, and the name as asked is kept instead of
            // being refused.
            if (fs::path own = FindIgnoringCase(current, component, ambiguous); !own.empty()) {
                next = std::move(own);
            }
        }
#endif
        // Links are followed only while they lead to a place inside the game folder.
        next = fs::canonical(next, ec);
        if (ec) {
            result.Problem = "no such data file in the game folder";
            return result;
        }
        // Tested after each component, so that nothing is looked up beneath a link that has
        // already left the folder.
        if (!Inside(root, next)) {
            result.Problem = "the path leads out of the game folder";
            return result;
        }
        current = next;
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    std::error_code ec;
    if (!fs::is_regular_file(current, ec)) {
        result.Problem = "not a regular file";
        return result;
    }
    // Built from the resolved path: if "data" is a link to "files" beside it, "data/city.bl4"
    // becomes "files/city.bl4".
    result.Relative = Utf8Text(current.lexically_relative(root), true);
    // A link may lead to a file of another name: the kind follows the name that is opened.
    if (std::string_view(GetPodFileInfo(result.Relative).Ext) != GetPodFileInfo(path).Ext) {
        result.Problem = "the path leads to a file of another kind";
        return result;
    }
    // Path is set only on success, whereas Relative is already filled when the kind differs, so
    // callers must go by Problem.
    result.Path = Utf8Text(current);
    return result;
}

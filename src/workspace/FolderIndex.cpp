#include "workspace/FolderIndex.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "platform/FileUtils.h"
#include "platform/StreamErrors.h"
#include "textures/PodFile.h"

namespace fs = std::filesystem;

namespace {
// The program's own folder at the top of a game folder.
constexpr const char* kOwnFolder = ".velvane";

// A message with the system's reason after it, as MessageWithReason gives it.
std::string WithReason(const std::string& message, const std::error_code& reason) {
    // The exception is built only for its text and never thrown, so listing errors read like
    // loading errors.
    return MessageWithReason(EStreamError(message, reason));
}

// Lists a folder tree: the data files to load, and what cannot be listed or followed.
class TFolderLister {
public:
    TFolderLister(fs::path root, const std::atomic<bool>* cancel)
        : root_(std::move(root)), cancel_(cancel) {}

    // Lists the whole tree into files; false when cancelled part-way.
    bool List(std::vector<TIndexedFile>& files) {
        std::error_code ec;
        const fs::path canonical = fs::canonical(root_, ec);
        // Link targets are compared with this path, so it has to be free of links itself. The path
        // as given serves when it cannot be resolved.
        rootCanonical_ = ec ? root_ : canonical;
        // With the root marked as visited, a link back to it is skipped instead of listing the
        // tree again.
        visited_.insert(rootCanonical_);
        return ListFolder(root_, "", files);
    }

private:
    bool Cancelled() const { return cancel_ != nullptr && cancel_->load(); }

    // Where a link leads, when that lies inside the folder (else empty).
    fs::path InsideTarget(const fs::path& link) const {
        std::error_code ec;
        const fs::path target = fs::canonical(link, ec);
        if (ec) {
            return {};
        }
        // Under a root /g, the target /g/a gives "a" and /h gives "../h", so a first component of
        // ".." means outside. Comparing the whole component keeps a name such as "..a" inside.
        const fs::path relative = target.lexically_relative(rootCanonical_);
        if (relative.empty() || *relative.begin() == "..") {
            return {};
        }
        return target;
    }

    static TIndexedFile Entry(const fs::path& path, const std::string& relative) {
        TIndexedFile file;
        file.RelativePath = relative;
        file.Path = Utf8Text(path);
        // The kind comes from the name in the tree, even when that name is a link to a file called
        // something else.
        file.Info = GetPodFileInfo(relative);
        return file;
    }

    // Returns false only for a cancel, which every caller passes straight up. The prefix is empty
    // at the top and otherwise ends in a slash.
    bool ListFolder(const fs::path& folder, const std::string& prefix,
                    std::vector<TIndexedFile>& files) {
        if (Cancelled()) {
            return false;
        }
        std::error_code ec;
        std::vector<fs::path> names;
        // An error in opening or advancing ends the loop with ec set, and the names read until
        // then are not used.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            names.push_back(it->path().filename());
        }
        if (ec && prefix.empty()) {
            throw EStreamError::NamingFile("Cannot open folder " + Utf8Text(folder),
                                           Utf8Text(folder), ec);
        }
        // A subfolder's failure becomes an entry of its own, and true lets its siblings be listed.
        // The prefix "data/sub/" loses its slash to give the path "data/sub".
        if (ec) {
            TIndexedFile entry = Entry(folder, prefix.substr(0, prefix.size() - 1));
            entry.Error = WithReason("Cannot open folder " + Utf8Text(folder), ec);
            files.push_back(std::move(entry));
            return true;
        }
        // Directory iteration has no promised order; sorting makes the index the same from run to
        // run.
        std::sort(names.begin(), names.end());
        for (const fs::path& name : names) {
            if (!ListEntry(folder / name, prefix + Utf8Text(name, true), prefix.empty(), files)) {
                return false;
            }
        }
        return true;
    }

    bool ListEntry(const fs::path& path, const std::string& relative, bool atTop,
                   std::vector<TIndexedFile>& files) {
        std::error_code ec;
        // Looks at the entry itself, since a status that follows links could not tell a link from
        // its target.
        const fs::file_status own = fs::symlink_status(path, ec);
        const bool dataName = IsDataFileName(relative);
        fs::path real = path;
        if (fs::is_symlink(own)) {
            real = InsideTarget(path);
            if (real.empty()) {
                const fs::file_status led = fs::status(path, ec);
                // A link that is dangling or leads outside is recorded only if its name is a data
                // file's or it leads to a folder. Other such links are passed over without an
                // entry.
                if (dataName || fs::is_directory(led)) {
                    TIndexedFile entry = Entry(path, relative);
                    if (!fs::exists(led)) {
                        entry.Error =
                            WithReason("Cannot open file " + entry.Path,
                                       std::make_error_code(std::errc::no_such_file_or_directory));
                    } else {
                        // IndexFolder skips entries that already have a Warning, so this remark
                        // also keeps the target from being loaded.
                        entry.Warning = "a symbolic link out of the folder, not followed";
                    }
                    files.push_back(std::move(entry));
                }
                return true;
            }
        }
        const fs::file_status status = fs::status(real, ec);
        if (fs::is_directory(status)) {
            // Only the top-level folder of this name is left out; one deeper down is listed like
            // any other.
            if (atTop && relative == kOwnFolder) {
                return true;
            }
            fs::path canonical = fs::canonical(real, ec);
            if (ec) {
                canonical = real;
            }
            // Stops link loops and double listing. If "alias" links to "textures", "alias" sorts
            // first, so the files are listed under alias/ and "textures" is then skipped.
            if (!visited_.insert(canonical).second) {
                return true; // reached before, under another name
            }
            // Passes path, not real, so that the entries keep the names seen in the tree rather
            // than the link's target.
            return ListFolder(path, relative + "/", files);
        }
        // Tested after the folder case, because folders are entered whatever their names are.
        if (!dataName) {
            return true;
        }
        TIndexedFile entry = Entry(path, relative);
        if (!fs::is_regular_file(status)) {
            // A FIFO or device holds no file's bytes, and opening a FIFO would wait.
            entry.Error = "Cannot open file " + entry.Path + " (not a regular file)";
        } else {
            entry.FileBytes = static_cast<int64_t>(fs::file_size(real, ec));
        }
        files.push_back(std::move(entry));
        return true;
    }

    fs::path root_;
    fs::path rootCanonical_;
    const std::atomic<bool>* cancel_;
    std::set<fs::path> visited_; // folders listed, by their canonical paths
};

// Loads and scans one listed file into its summary, through pod.
void IndexFile(TIndexedFile& entry, TPodFile& pod, TBytePairFinder* candidates) {
    try {
        LoadPodFile(entry.Path, pod, candidates);
    } catch (const std::exception& e) {
        entry.Error = MessageWithReason(e);
        return;
    }
    entry.Loaded = true;
    entry.XorKey = pod.Stream.XorKey;
    entry.BlockLength = pod.Stream.BlockLength;
    entry.Size = pod.Stream.Size();
    // A file that does not look like its kind says so, as the CLI and the window say it.
    if (pod.KindWarning) {
        entry.Warning = *pod.KindWarning;
    }
    try {
        ScanPodFile(pod, candidates);
    } catch (const std::exception& e) {
        entry.Warning += std::string(entry.Warning.empty() ? "" : "; ") +
                         "the texture scan stopped: " + e.what() + " (" +
                         std::to_string(pod.Textures.size()) + " textures found before)";
    }
    entry.Textures = std::move(pod.Textures);
    pod.Textures.clear();
}
} // namespace

size_t TFolderIndex::FailedCount() const {
    return static_cast<size_t>(std::count_if(Files.begin(), Files.end(),
                                             [](const TIndexedFile& f) { return f.Failed(); }));
}

size_t TFolderIndex::TextureCount() const {
    size_t count = 0;
    for (const TIndexedFile& f : Files) {
        // Includes the textures of files whose scan stopped part-way.
        count += f.Textures.size();
    }
    return count;
}

bool IsDataFileName(std::string_view name) {
    return GetPodFileInfo(name).Typ != 0;
}

TFolderIndex ListDataFiles(const std::string& folder, const std::atomic<bool>* cancel) {
    std::error_code ec;
    const fs::path root = Utf8Path(folder);
    if (!fs::is_directory(root, ec)) {
        // ec is clear when the path exists but is something else, such as a file, so a reason is
        // supplied for that case.
        throw EStreamError::NamingFile("Cannot open folder " + folder, folder,
                                       ec ? ec : std::make_error_code(std::errc::not_a_directory));
    }
    TFolderIndex index;
    index.Folder = folder;
    TFolderLister lister(root, cancel);
    if (!lister.List(index.Files)) {
        // A partial listing is dropped whole, since none of its files has been loaded yet.
        // IndexFolder then returns before its first progress call.
        index.Files.clear();
        index.Cancelled = true;
    }
    return index;
}

TFolderIndex IndexFolder(const std::string& folder, const TIndexOptions& options) {
    TFolderIndex index = ListDataFiles(folder, options.Cancel);
    if (index.Cancelled) {
        return index;
    }
    TIndexProgress progress;
    progress.FilesTotal = index.Files.size();
    for (const TIndexedFile& f : index.Files) {
        progress.BytesTotal += f.FileBytes;
    }
    if (options.Progress) {
        options.Progress(progress);
    }
    // The largest file is loaded first, so that the one file's memory is had once, at its
    // largest, and every later file fits in it; the others follow in the order listed.
    std::vector<size_t> order(index.Files.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    const auto largest = std::max_element(
        index.Files.begin(), index.Files.end(),
        [](const TIndexedFile& a, const TIndexedFile& b) { return a.FileBytes < b.FileBytes; });
    if (largest != index.Files.end()) {
        std::rotate(order.begin(), order.begin() + (largest - index.Files.begin()),
                    order.begin() + (largest - index.Files.begin()) + 1);
    }
    TPodFile pod;
    // The scan's candidates found as each file is decoded, where the processor does that in the
    // same pass: the scan then need not read the content once more.
    const std::unique_ptr<TBytePairFinder> candidates = CandidateFinderForLoads();
    std::vector<bool> done(index.Files.size(), false);
    for (const size_t i : order) {
        if (options.Cancel != nullptr && options.Cancel->load()) {
            index.Cancelled = true;
            break;
        }
        TIndexedFile& entry = index.Files[i];
        // Listed as failed, or as a link not followed: nothing to load.
        if (!entry.Failed() && entry.Warning.empty()) {
            IndexFile(entry, pod, candidates.get());
        }
        done[i] = true;
        ++progress.FilesDone;
        progress.BytesDone += entry.FileBytes;
        progress.Last = &entry;
        if (options.Progress) {
            options.Progress(progress);
        }
    }
    if (index.Cancelled) {
        std::vector<TIndexedFile> indexed;
        for (size_t i = 0; i < index.Files.size(); ++i) {
            if (done[i]) {
                indexed.push_back(std::move(index.Files[i]));
            }
        }
        index.Files = std::move(indexed);
    }
    return index;
}

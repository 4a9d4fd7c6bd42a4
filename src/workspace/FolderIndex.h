#pragma once
// The index of a game folder: every data file under it, in its subfolders too, whose extension
// names a kind of the file kind table (in any case), each loaded, reported and scanned, and kept
// as a summary: its path, kind, key, block length, size and textures (sizes, forms, rectangles
// and where they lie in the content; not their pixels). A file that cannot be read is recorded
// with its error, and the index goes on.
//
// The files are loaded one after the other through one TPodFile whose memory serves every file
// that fits in it, so the index holds one file's content at a time (the largest's at most), plus
// the summaries. Where the processor decodes and searches in one pass (AVX-512), the scan's
// marker candidates are found while each file is decoded (a bounded list, TBytePairFinder), so
// that the scan need not read the content again. Symbolic links are followed only where they lead
// to a place inside the folder, and a folder reached twice is indexed once (no loops). The
// program's own folder `.velvane` at the top (a mod pack's journal) is not indexed.
//
// The window runs it on a thread of its own; the callback is called on that thread and the
// cancel flag is read there:
//
//   std::atomic<bool> cancel{false};
//   TIndexOptions options;
//   options.Progress = [](const TIndexProgress& p) { ...post p to the window... };
//   options.Cancel = &cancel;
//   const TFolderIndex index = IndexFolder(folder, options);

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pbdf/PodFileInfo.h"
#include "textures/PodTextures.h"

struct TIndexedFile {
    std::string RelativePath; // below the folder, with forward slashes
    std::string Path;         // the folder and RelativePath joined, as the file was opened
    TPodFileInfo Info;        // the kind row of the name's extension
    int64_t FileBytes = 0;    // the file's size on disk
    bool Loaded = false;      // read: what follows is known
    uint32_t XorKey = 0;      // as loaded
    int32_t BlockLength = 0;
    int32_t Size = 0;      // bytes of decoded content
    TPodTextures Textures; // as scanned; offsets into the content, which is not kept
    // Read, but with a remark: the texture scan stopped part-way (the textures found before it
    // are listed), or a symbolic link leads out of the folder and was not followed.
    std::string Warning;
    // Could not be read, with the system's reason where there is one (MessageWithReason);
    // Loaded is then false.
    std::string Error;

    bool Failed() const { return !Error.empty(); }
};

struct TIndexProgress {
    size_t FilesDone = 0;
    size_t FilesTotal = 0;
    int64_t BytesDone = 0;
    int64_t BytesTotal = 0;
    // The file just indexed (valid during the call only); null for the first call, made once
    // the folder has been listed.
    const TIndexedFile* Last = nullptr;
};

struct TIndexOptions {
    // Called once the folder is listed, then after each file: the largest first, the others in
    // the order of the index.
    std::function<void(const TIndexProgress&)> Progress;
    // Read before each file and each folder listed; once set, the index stops there.
    const std::atomic<bool>* Cancel = nullptr;
};

struct TFolderIndex {
    std::string Folder;
    std::vector<TIndexedFile> Files; // in the order of their relative paths, folder by folder
    bool Cancelled = false;          // stopped part-way: Files holds those indexed before

    size_t FailedCount() const;
    size_t TextureCount() const;
};

// Indexes folder. Raises EStreamError naming it when it is not a folder that can be listed;
// everything below it that cannot be read is recorded in the index instead.
TFolderIndex IndexFolder(const std::string& folder, const TIndexOptions& options = {});

// The files IndexFolder indexes, listed but not loaded: paths, kinds and sizes on disk, and
// what the listing itself finds (a FIFO, a subfolder that cannot be listed, a link out of the
// folder). Raises as IndexFolder does; cancel is read before each folder listed.
TFolderIndex ListDataFiles(const std::string& folder, const std::atomic<bool>* cancel = nullptr);

// Whether the name's extension is a kind's of the file kind table (its default row aside).
bool IsDataFileName(std::string_view name);

#pragma once
// TWalkLandmarks: what the texture scan remembers of its walks over rectangle counts that ran
// past the end of the content. Each count on such a walk leads, by a fixed number of steps, to
// the end; a later walk that reaches a remembered count knows at once whether it gets through
// (it needs no more steps than that) or fails. Every count of a long walk is kept (each is
// walked only once, and many walks may join its chain); of a shorter one only the landmarks,
// the counts whose number of steps to the end is a multiple of Spacing, so that a walk joining
// that chain meets one within Spacing steps; of a walk shorter than Spacing nothing. A bitmap of
// one bit a content byte says where a count is kept; its steps are kept by 4 KiB page of the
// content, in order, so that the scan, which moves forward, finds them near one another. At most 8
// bytes a count, and a count takes 4 bytes of content at least. Internal to the scan.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class TWalkLandmarks {
public:
    static constexpr int32_t Spacing = 8;
    // Walks of at least this many counts are kept whole.
    static constexpr size_t LongWalk = 64;

    explicit TWalkLandmarks(int32_t contentSize) : size_(contentSize) {}

    // Whether offset is a landmark; steps gets its steps to the end.
    bool Find(int64_t offset, int32_t& steps) const {
        if (bits_.empty() || offset < 0 || offset >= size_ || !Marked(offset)) {
            return false;
        }
        const auto pageIndex = static_cast<size_t>(offset >> kPageBits);
        const std::vector<TEntry>& page = pages_[pageIndex];
        const uint16_t inPage = InPage(offset);
        // The scan moves forward: the count looked for is most often the one after the last
        // found.
        size_t at = pageIndex == lastPage_ ? lastIndex_ + 1 : page.size();
        if (at >= page.size() || page[at].Offset != inPage) {
            at = static_cast<size_t>(std::lower_bound(page.begin(), page.end(), inPage, ByOffset) -
                                     page.begin());
        }
        lastPage_ = pageIndex;
        lastIndex_ = at;
        steps = page[at].Steps;
        return true;
    }

    // Notes the counts of a walk (their offsets in rising order) that ran past the end
    // stepsAfter steps after its last count: every count of a long walk, the landmarks of a short
    // one. Raises bad_alloc when memory runs out (the caller scans on without).
    void NoteWalk(const std::vector<int32_t>& walk, int64_t stepsAfter) {
        // A walk of fewer counts than Spacing is not worth keeping: a later walk over the same
        // counts takes no more steps than a walk to a landmark would.
        if (walk.size() < static_cast<size_t>(Spacing)) {
            return;
        }
        const bool whole = walk.size() >= LongWalk;
        int64_t steps = stepsAfter + static_cast<int64_t>(walk.size());
        // Page by page, each page's new counts put in at once.
        for (size_t k = 0; k < walk.size();) {
            const size_t pageIndex = static_cast<size_t>(walk[k]) >> kPageBits;
            added_.clear();
            for (; k < walk.size() && static_cast<size_t>(walk[k]) >> kPageBits == pageIndex;
                 ++k, --steps) {
                if ((whole || steps % Spacing == 0) && steps <= INT32_MAX) {
                    added_.push_back({InPage(walk[k]), static_cast<int32_t>(steps)});
                }
            }
            if (!added_.empty()) {
                AddToPage(pageIndex, added_);
            }
        }
    }

private:
    static constexpr int kPageBits = 12;

    struct TEntry {
        uint16_t Offset; // within its page
        int32_t Steps;
    };

    static uint16_t InPage(int64_t offset) {
        return static_cast<uint16_t>(offset & ((1 << kPageBits) - 1));
    }
    static bool ByOffset(const TEntry& entry, uint16_t offset) { return entry.Offset < offset; }

    void Mark(int64_t offset) {
        const auto bit = static_cast<uint64_t>(offset);
        bits_[bit / 64] |= uint64_t{1} << (bit % 64);
    }

    bool Marked(int64_t offset) const {
        const auto bit = static_cast<uint64_t>(offset);
        return (bits_[bit / 64] >> (bit % 64) & 1) != 0;
    }

    // Puts entries (in rising order) into the page, but for those kept already.
    void AddToPage(size_t pageIndex, const std::vector<TEntry>& entries) {
        if (bits_.empty()) {
            bits_.assign(static_cast<size_t>(size_) / 64 + 1, 0);
            pages_.resize((static_cast<size_t>(size_) >> kPageBits) + 1);
        }
        std::vector<TEntry>& page = pages_[pageIndex];
        const int64_t pageStart = static_cast<int64_t>(pageIndex) << kPageBits;
        if (entries.size() == 1) {
            // The common case of a short walk: one landmark, put in its place.
            const int64_t offset = pageStart + entries[0].Offset;
            if (!Marked(offset)) {
                page.insert(std::lower_bound(page.begin(), page.end(), entries[0].Offset, ByOffset),
                            entries[0]);
                Mark(offset);
            }
            return;
        }
        if (page.empty()) {
            // The common case of a long walk: the first counts kept in this page.
            page = entries;
            for (const TEntry& entry : entries) {
                Mark(pageStart + entry.Offset);
            }
            return;
        }
        std::vector<TEntry> merged;
        merged.reserve(page.size() + entries.size());
        auto old = page.begin();
        for (const TEntry& entry : entries) {
            const int64_t offset = pageStart + entry.Offset;
            if (Marked(offset)) {
                continue; // the same chain, kept by an earlier walk
            }
            for (; old != page.end() && old->Offset < entry.Offset; ++old) {
                merged.push_back(*old);
            }
            merged.push_back(entry);
            Mark(offset);
        }
        merged.insert(merged.end(), old, page.end());
        page.swap(merged);
    }

    int32_t size_;
    std::vector<uint64_t> bits_;             // one bit a content byte: a landmark starts there
    std::vector<std::vector<TEntry>> pages_; // a page's kept counts, by offset
    std::vector<TEntry> added_;              // NoteWalk's counts of one page
    mutable size_t lastPage_ = SIZE_MAX;     // where Find found a count last
    mutable size_t lastIndex_ = 0;
};

#pragma once
// The nearest palette entry to a colour by the "redmean" distance. Internal to the remap; the
// variants are public so that a test can hold them to the same answers.
//
// Redmean weighs the channels by how the eye tells colours apart: green most, and red and blue
// by the mean red of the two colours (reds differ more where both are red, blues where both
// are dark). It fixes plain RGB distance's worst choices (dark blues and greens, saturated
// reds) with integer arithmetic, so every build and processor gives the same entry; CIELAB
// would need cube roots and floating point and is hardly better on saturated colours.
//
// Searching for many colours uses Heckbert's locally sorted search: for a box of colours only
// the entries that can be nearest to one of them (its candidates) are compared, usually a
// tenth of the palette. An entry is a candidate when its smallest distance to any colour of
// the box is at most the smallest of all entries' largest distances to it: the nearest entry
// of every colour in the box, and every entry as near, passes that test.

#include <array>
#include <cstdint>
#include <vector>

#include "imaging/Palette.h"
#include "platform/CpuFeatures.h"

namespace imaging {

// 512 times the redmean distance squared, exactly, with rs = r1 + r2:
// (1024 + rs) dR^2 + 2048 dG^2 + (1534 - rs) dB^2, at most 3.3e8.
inline int32_t RedmeanDistance(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2,
                               int32_t b2) {
    const int32_t rs = r1 + r2;
    const int32_t dr = r1 - r2;
    const int32_t dg = g1 - g2;
    const int32_t db = b1 - b2;
    return (1024 + rs) * dr * dr + 2048 * dg * dg + (1534 - rs) * db * db;
}

// Some palette entries, channel by channel, one 32-bit lane an entry, in index order. Count is
// a multiple of Lanes: a short list repeats its last entry, which changes no search's answer.
struct TEntrySpan {
    static constexpr int32_t Lanes = 8;

    const int32_t* Red = nullptr;
    const int32_t* Green = nullptr;
    const int32_t* Blue = nullptr;
    const int32_t* Index = nullptr;
    int32_t Count = 0;
};

// Lists of a palette's entries, kept one after another: first all of them, then lists of
// some. A span is valid until the next Append.
class TEntryStore {
public:
    explicit TEntryStore(const TPalette& palette);

    TEntrySpan All() const { return Span(0); }
    // Appends the entries at the positions listed, in order (at least one), and returns the
    // list's place for Span.
    int32_t Append(const std::vector<uint8_t>& positions);
    TEntrySpan Span(int32_t place) const;

private:
    std::vector<int32_t> lanes_; // per list: its padded count, then its Red, Green, Blue and
                                 // Index lanes
};

// The entry of the span nearest to (r, g, b); of equal distances the lowest index.
uint8_t NearestInScalar(const TEntrySpan& entries, int32_t r, int32_t g, int32_t b);
uint8_t NearestInAvx2(const TEntrySpan& entries, int32_t r, int32_t g,
                      int32_t b); // only where HaveAvx2()

// The positions in all of the candidates of the box of colours from (r0, g0, b0) to side - 1
// levels above each, in order, into positions.
void BoxCandidatesScalar(const TEntrySpan& all, int32_t r0, int32_t g0, int32_t b0, int32_t side,
                         std::vector<uint8_t>& positions);
void BoxCandidatesAvx2(const TEntrySpan& all, int32_t r0, int32_t g0, int32_t b0, int32_t side,
                       std::vector<uint8_t>& positions); // only where HaveAvx2()

} // namespace imaging

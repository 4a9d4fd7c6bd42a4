/*
 * Finds the palette entry nearest to a colour by redmean distance, and narrows a palette to the
 * entries that can be nearest to some colour of a box. TEntryStore spreads the palette into 32-bit
 * lanes; the box functions scan such lanes and give positions, which Append turns into a padded
 * list whose span the nearest-entry functions can search. Both searches have a scalar and an AVX2
 * form that must agree, ties included. Without VELVANE_X86 the AVX2 names forward to the scalar
 * code.
 */
#include "imaging/NearestEntry.h"

#include <algorithm>
#include <bit>
#include <limits>

#ifdef VELVANE_X86
#include <immintrin.h>
#endif

namespace imaging {

namespace {

constexpr int32_t kLanes = TEntrySpan::Lanes;

// The smallest and largest distance between a level and the levels lo to hi.
struct TGap {
    int32_t Near;
    int32_t Far;
};

TGap GapOf(int32_t level, int32_t lo, int32_t hi) {
    // Near is 0 for a level inside the range. Against 16 to 31, level 10 gives Near 6 and Far 21,
    // and level 20 gives Near 0 and Far 11.
    return {std::max({0, lo - level, level - hi}), std::max(level - lo, hi - level)};
}

} // namespace

TEntryStore::TEntryStore(const TPalette& palette) {
    lanes_.resize(1 + 4 * static_cast<size_t>(PaletteEntries));
    // The whole palette is the list at place 0, and its count is already a multiple of the lanes,
    // so it needs no padding.
    lanes_[0] = PaletteEntries;
    int32_t* red = &lanes_[1];
    for (int32_t i = 0; i < PaletteEntries; ++i) {
        red[i] = palette[3 * i];
        red[PaletteEntries + i] = palette[3 * i + 1];
        red[2 * PaletteEntries + i] = palette[3 * i + 2];
        red[3 * PaletteEntries + i] = i;
    }
}

int32_t TEntryStore::Append(const std::vector<uint8_t>& positions) {
    const auto place = static_cast<int32_t>(lanes_.size());
    const auto count = static_cast<int32_t>(positions.size());
    // Rounds up to whole vectors: 11 positions take 16 lanes, 8 stay 8.
    const int32_t padded = (count + kLanes - 1) / kLanes * kLanes;
    lanes_.resize(lanes_.size() + 1 + 4 * static_cast<size_t>(padded));
    lanes_[place] = padded;
    // Both pointers are taken after the resize, which may move the storage; that move is also what
    // ends earlier spans.
    const int32_t* all = &lanes_[1];
    int32_t* list = &lanes_[place + 1];
    for (int32_t i = 0; i < padded; ++i) {
        // Padding repeats the last position with its own index, so it can only tie with itself.
        const int32_t entry = positions[std::min(i, count - 1)];
        for (int32_t channel = 0; channel < 4; ++channel) {
            // The fourth channel carries the palette index along, so searching a short list still
            // answers with a palette index, not a place in the list.
            list[channel * padded + i] = all[channel * PaletteEntries + entry];
        }
    }
    return place;
}

TEntrySpan TEntryStore::Span(int32_t place) const {
    const int32_t count = lanes_[place];
    const int32_t* lanes = &lanes_[place + 1];
    return {lanes, lanes + count, lanes + 2 * count, lanes + 3 * count, count};
}

uint8_t NearestInScalar(const TEntrySpan& entries, int32_t r, int32_t g, int32_t b) {
    int32_t best = std::numeric_limits<int32_t>::max();
    int32_t bestIndex = 0;
    for (int32_t i = 0; i < entries.Count; ++i) {
        const int32_t d =
            RedmeanDistance(r, g, b, entries.Red[i], entries.Green[i], entries.Blue[i]);
        // Lists run in index order, so the first of equal distances has the lowest index.
        if (d < best) {
            best = d;
            bestIndex = entries.Index[i];
        }
    }
    return static_cast<uint8_t>(bestIndex);
}

// Works in two passes, because the bound is known only once every entry's farthest distance has
// been seen; the first pass keeps the near distances for the second. Positions are stored as
// bytes, so the span may hold no more than PaletteEntries entries.
void BoxCandidatesScalar(const TEntrySpan& all, int32_t r0, int32_t g0, int32_t b0, int32_t side,
                         std::vector<uint8_t>& positions) {
    const int32_t r1 = r0 + side - 1;
    const int32_t g1 = g0 + side - 1;
    const int32_t b1 = b0 + side - 1;
    std::array<int32_t, PaletteEntries> nearest;
    int32_t bound = std::numeric_limits<int32_t>::max();
    for (int32_t i = 0; i < all.Count; ++i) {
        const int32_t red = all.Red[i];
        const TGap dr = GapOf(red, r0, r1);
        const TGap dg = GapOf(all.Green[i], g0, g1);
        const TGap db = GapOf(all.Blue[i], b0, b1);
        // Each term grows with its gap and its weight; the weights move with the red sum.
        nearest[i] = (1024 + r0 + red) * dr.Near * dr.Near + 2048 * dg.Near * dg.Near +
                     (1534 - r1 - red) * db.Near * db.Near;
        // The near sum pairs the least red weight (at r0) with the least blue weight (at r1), and
        // this one pairs the greatest of each. No single colour need reach either, so they are
        // lower and upper bounds: an extra entry may pass, but a nearest one is never dropped. For
        // box reds 0 to 15 and an entry red of 100, the red weights are 1124 and 1139, the blue
        // ones 1419 and 1434.
        const int32_t farthest = (1024 + r1 + red) * dr.Far * dr.Far + 2048 * dg.Far * dg.Far +
                                 (1534 - r0 - red) * db.Far * db.Far;
        bound = std::min(bound, farthest);
    }
    positions.clear();
    for (int32_t i = 0; i < all.Count; ++i) {
        // Equality must pass: with side 1 the near and far distances are the same, so a strict
        // test would drop even the nearest entry and leave the list empty.
        if (nearest[i] <= bound) {
            positions.push_back(static_cast<uint8_t>(i));
        }
    }
}

#ifdef VELVANE_X86

namespace {

// Eight distances at once, as RedmeanDistance.
VELVANE_TARGET_AVX2 __m256i Distances(__m256i r, __m256i g, __m256i b, __m256i er, __m256i eg,
                                      __m256i eb) {
    const __m256i rs = _mm256_add_epi32(r, er);
    const __m256i dr = _mm256_sub_epi32(r, er);
    const __m256i dg = _mm256_sub_epi32(g, eg);
    const __m256i db = _mm256_sub_epi32(b, eb);
    const __m256i redTerm = _mm256_mullo_epi32(_mm256_add_epi32(_mm256_set1_epi32(1024), rs),
                                               _mm256_mullo_epi32(dr, dr));
    // The shift by 11 is the green weight of 2048.
    const __m256i greenTerm = _mm256_slli_epi32(_mm256_mullo_epi32(dg, dg), 11);
    const __m256i blueTerm = _mm256_mullo_epi32(_mm256_sub_epi32(_mm256_set1_epi32(1534), rs),
                                                _mm256_mullo_epi32(db, db));
    return _mm256_add_epi32(_mm256_add_epi32(redTerm, greenTerm), blueTerm);
}

VELVANE_TARGET_AVX2 __m256i Load(const int32_t* p) {
    // The load is unaligned because the count stored before each list offsets its lanes.
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The gaps of eight levels to the levels lo to hi, as GapOf.
VELVANE_TARGET_AVX2 void Gaps(__m256i level, __m256i lo, __m256i hi, __m256i& nearGap,
                              __m256i& farGap) {
    const __m256i below = _mm256_sub_epi32(lo, level);
    const __m256i above = _mm256_sub_epi32(level, hi);
    nearGap = _mm256_max_epi32(_mm256_setzero_si256(), _mm256_max_epi32(below, above));
    farGap = _mm256_max_epi32(_mm256_sub_epi32(level, lo), _mm256_sub_epi32(hi, level));
}

VELVANE_TARGET_AVX2 __m256i Square(__m256i v) {
    return _mm256_mullo_epi32(v, v);
}

// The smallest of the eight lanes, in every lane.
VELVANE_TARGET_AVX2 __m256i LanesMinimum(__m256i v) {
    // Swaps the 128-bit halves, then the 64-bit halves within each, then neighbouring lanes, so
    // that after three minimums every lane has met all eight.
    v = _mm256_min_epi32(v, _mm256_permute2x128_si256(v, v, 1));
    v = _mm256_min_epi32(v, _mm256_shuffle_epi32(v, 0x4E));
    return _mm256_min_epi32(v, _mm256_shuffle_epi32(v, 0xB1));
}

} // namespace

// Each lane keeps its smallest distance and, by the strict comparison, the first position of
// it; the lanes are then compared by distance and index.
VELVANE_TARGET_AVX2 uint8_t NearestInAvx2(const TEntrySpan& entries, int32_t r, int32_t g,
                                          int32_t b) {
    const __m256i red = _mm256_set1_epi32(r);
    const __m256i green = _mm256_set1_epi32(g);
    const __m256i blue = _mm256_set1_epi32(b);
    __m256i best = _mm256_set1_epi32(std::numeric_limits<int32_t>::max());
    __m256i bestIndex = _mm256_setzero_si256();
    // Whole vectors are read, so Count must be a multiple of the lanes, or the last load would run
    // beyond the channel.
    for (int32_t i = 0; i < entries.Count; i += kLanes) {
        const __m256i d = Distances(red, green, blue, Load(entries.Red + i),
                                    Load(entries.Green + i), Load(entries.Blue + i));
        const __m256i closer = _mm256_cmpgt_epi32(best, d);
        best = _mm256_blendv_epi8(best, d, closer);
        bestIndex = _mm256_blendv_epi8(bestIndex, Load(entries.Index + i), closer);
    }
    // The smallest distance into every lane, then the smallest index of the lanes that hold it.
    const __m256i nearest = LanesMinimum(best);
    // Lanes without the smallest distance get the largest integer, so they cannot win the index
    // minimum. If lane 2 holds index 42 and lane 5 index 13 at equal distance, the answer is 13,
    // as in the scalar scan.
    const __m256i indices =
        _mm256_blendv_epi8(_mm256_set1_epi32(std::numeric_limits<int32_t>::max()), bestIndex,
                           _mm256_cmpeq_epi32(best, nearest));
    return static_cast<uint8_t>(_mm256_cvtsi256_si32(LanesMinimum(indices)));
}

VELVANE_TARGET_AVX2 void BoxCandidatesAvx2(const TEntrySpan& all, int32_t r0, int32_t g0,
                                           int32_t b0, int32_t side,
                                           std::vector<uint8_t>& positions) {
    const __m256i rLo = _mm256_set1_epi32(r0);
    const __m256i rHi = _mm256_set1_epi32(r0 + side - 1);
    const __m256i gLo = _mm256_set1_epi32(g0);
    const __m256i gHi = _mm256_set1_epi32(g0 + side - 1);
    const __m256i bLo = _mm256_set1_epi32(b0);
    const __m256i bHi = _mm256_set1_epi32(b0 + side - 1);
    // The aligned store and load below need this 32-byte alignment; steps of eight 32-bit values
    // keep it.
    alignas(32) std::array<int32_t, PaletteEntries> nearest;
    __m256i bound = _mm256_set1_epi32(std::numeric_limits<int32_t>::max());
    for (int32_t i = 0; i < all.Count; i += kLanes) {
        const __m256i red = Load(all.Red + i);
        __m256i drNear, drFar, dgNear, dgFar, dbNear, dbFar;
        Gaps(red, rLo, rHi, drNear, drFar);
        Gaps(Load(all.Green + i), gLo, gHi, dgNear, dgFar);
        Gaps(Load(all.Blue + i), bLo, bHi, dbNear, dbFar);
        const __m256i rsLo = _mm256_add_epi32(rLo, red);
        const __m256i rsHi = _mm256_add_epi32(rHi, red);
        const __m256i nearDistance = _mm256_add_epi32(
            _mm256_add_epi32(
                _mm256_mullo_epi32(_mm256_add_epi32(_mm256_set1_epi32(1024), rsLo), Square(drNear)),
                _mm256_slli_epi32(Square(dgNear), 11)),
            _mm256_mullo_epi32(_mm256_sub_epi32(_mm256_set1_epi32(1534), rsHi), Square(dbNear)));
        const __m256i farDistance = _mm256_add_epi32(
            _mm256_add_epi32(
                _mm256_mullo_epi32(_mm256_add_epi32(_mm256_set1_epi32(1024), rsHi), Square(drFar)),
                _mm256_slli_epi32(Square(dgFar), 11)),
            _mm256_mullo_epi32(_mm256_sub_epi32(_mm256_set1_epi32(1534), rsLo), Square(dbFar)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(&nearest[i]), nearDistance);
        // Each lane tracks only its own eighth of the entries here; the bound for the whole span
        // exists after LanesMinimum joins them.
        bound = _mm256_min_epi32(bound, farDistance);
    }
    bound = LanesMinimum(bound);
    positions.clear();
    for (int32_t i = 0; i < all.Count; i += kLanes) {
        const __m256i over = _mm256_cmpgt_epi32(
            _mm256_load_si256(reinterpret_cast<const __m256i*>(&nearest[i])), bound);
        // The comparison marks entries over the bound, so its mask is inverted to keep those at or
        // below it; 0xFF clears the upper bits that the inversion sets.
        auto inside = static_cast<uint32_t>(~_mm256_movemask_ps(_mm256_castsi256_ps(over))) & 0xFF;
        // Taking the lowest set bit and then clearing it keeps positions in rising order, which
        // the tie rule relies on: bits 1 and 4 at i = 16 give 17, then 20.
        for (; inside != 0; inside &= inside - 1) {
            positions.push_back(static_cast<uint8_t>(i + std::countr_zero(inside)));
        }
    }
}

#else

// Keeps the name callable in builds without the x86 code, with the same answers.
uint8_t NearestInAvx2(const TEntrySpan& entries, int32_t r, int32_t g, int32_t b) {
    return NearestInScalar(entries, r, g, b);
}

void BoxCandidatesAvx2(const TEntrySpan& all, int32_t r0, int32_t g0, int32_t b0, int32_t side,
                       std::vector<uint8_t>& positions) {
    BoxCandidatesScalar(all, r0, g0, b0, side, positions);
}

#endif

} // namespace imaging

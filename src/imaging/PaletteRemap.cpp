#include "imaging/PaletteRemap.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "imaging/NearestEntry.h"

#ifdef VELVANE_X86
#include <immintrin.h>
#endif

using namespace imaging;

namespace {

// The nearest entry of every colour met so far, by cell of 5 bits a channel (32768 cells of
// 8 x 8 x 8 levels), found for the cell's centre among the candidates of its box of 4 x 4 x 4
// cells (NearestEntry.h); and the palette's own colours exactly.
class TNearestColors {
public:
    TNearestColors(const TPalette& palette, bool avx2)
        : entries_(palette), avx2_(avx2), cells_(size_t{1} << (3 * kCellBits)),
          boxes_(size_t{1} << (3 * kBoxBits), kUnknownBox) {
        for (int32_t i = 0; i < PaletteEntries; ++i) {
            const int32_t r = palette[3 * i];
            const int32_t g = palette[3 * i + 1];
            const int32_t b = palette[3 * i + 2];
            colors_[i] = Rgb(r, g, b);
            if (!AddExact(colors_[i], static_cast<uint8_t>(i))) {
                continue; // the colour of an earlier entry
            }
            uint32_t& state = cells_[CellOf(r, g, b)];
            state = (state & kHoldsColors) == 0
                        ? state | kHoldsOneColor | static_cast<uint32_t>(i) << kColorEntryShift
                        : state | kHoldsColors;
        }
    }

    uint8_t Find(int32_t r, int32_t g, int32_t b) {
        const uint32_t cell = CellOf(r, g, b);
        const uint32_t state = cells_[cell];
        return (state & kFlags) == kKnown ? static_cast<uint8_t>(state)
                                          : Resolve(cell, state, r, g, b);
    }

    // Maps count pixels of blue, green, red.
    void Map(const uint8_t* pixels, uint8_t* indices, int64_t count) {
        const int64_t done = avx2_ ? MapAvx2(pixels, indices, count) : 0;
        for (int64_t i = done; i < count; ++i) {
            const uint8_t* p = pixels + 3 * i;
            indices[i] = Find(p[2], p[1], p[0]);
        }
    }

    // The colour of an entry, channel by channel.
    int32_t Red(uint8_t entry) const { return static_cast<int32_t>(colors_[entry] >> 16); }
    int32_t Green(uint8_t entry) const { return static_cast<int32_t>(colors_[entry] >> 8 & 0xFF); }
    int32_t Blue(uint8_t entry) const { return static_cast<int32_t>(colors_[entry] & 0xFF); }

private:
    static constexpr int32_t kCellBits = 5;
    static constexpr int32_t kCellShift = 8 - kCellBits;
    static constexpr int32_t kBoxBits = 3;
    static constexpr int32_t kBoxShift = 8 - kBoxBits;
    static constexpr int32_t kUnknownBox = -1;
    // A cell's state: its entry in the low byte once known, flags, and the entry of the one
    // palette colour that lies in it.
    static constexpr uint32_t kKnown = 0x100;
    static constexpr uint32_t kHoldsOneColor = 0x200;
    static constexpr uint32_t kHoldsColors = 0x600; // one, or several (0x400 alone)
    static constexpr uint32_t kFlags = kKnown | kHoldsColors;
    static constexpr int32_t kColorEntryShift = 16;
    // Open addressing over the palette's colours, a quarter full; a slot holds colour + 1, or 0.
    static constexpr int32_t kExactBits = 10;
    static constexpr uint32_t kExactSlots = 1u << kExactBits;

    static uint32_t CellOf(int32_t r, int32_t g, int32_t b) {
        return static_cast<uint32_t>((r >> kCellShift) << (2 * kCellBits) |
                                     (g >> kCellShift) << kCellBits | (b >> kCellShift));
    }
    static uint32_t BoxOf(int32_t r, int32_t g, int32_t b) {
        return static_cast<uint32_t>((r >> kBoxShift) << (2 * kBoxBits) |
                                     (g >> kBoxShift) << kBoxBits | (b >> kBoxShift));
    }
    // The first level of a level's cell or box, and the middle of its cell.
    static int32_t Floor(int32_t level, int32_t shift) { return level >> shift << shift; }
    static int32_t CentreOf(int32_t level) {
        return Floor(level, kCellShift) | (1 << (kCellShift - 1));
    }
    static uint32_t Rgb(int32_t r, int32_t g, int32_t b) {
        return static_cast<uint32_t>(r << 16 | g << 8 | b);
    }
    static uint32_t SlotOf(uint32_t rgb) { return (rgb * 2654435761u) >> (32 - kExactBits); }

    // A pixel of a cell that holds palette colours, or whose entry is not known yet.
    [[gnu::noinline]] uint8_t Resolve(uint32_t cell, uint32_t state, int32_t r, int32_t g,
                                      int32_t b) {
        const uint32_t rgb = Rgb(r, g, b);
        if ((state & kHoldsColors) == kHoldsOneColor) {
            const auto entry = static_cast<uint8_t>(state >> kColorEntryShift);
            if (colors_[entry] == rgb) {
                if ((state & kKnown) == 0) {
                    Learn(cell, r, g, b);
                }
                return entry;
            }
        } else if ((state & kHoldsColors) != 0) {
            const int32_t exact = FindExact(rgb);
            if (exact >= 0) {
                return static_cast<uint8_t>(exact);
            }
        }
        return (state & kKnown) != 0 ? static_cast<uint8_t>(state) : Learn(cell, r, g, b);
    }

#ifdef VELVANE_X86
    // Maps pixels eight at a time while 32 bytes can be read: their cells worked out together,
    // their states loaded one by one (faster than a gather here) and their entries written;
    // eight of which one state is not simply known go through Find again. Returns how many
    // pixels it mapped.
    VELVANE_TARGET_AVX2 int64_t MapAvx2(const uint8_t* pixels, uint8_t* indices, int64_t count) {
        // Pixels 0-3 of the eight (bytes 0-11) into the low half, 4-7 (bytes 12-23) into the
        // high half, then each pixel's blue, green, red into the low bytes of its lane.
        const __m256i halves = _mm256_setr_epi32(0, 1, 2, 2, 3, 4, 5, 5);
        const __m256i spread =
            _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3,
                             4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
        const __m256i cellMask = _mm256_set1_epi32((1 << kCellBits) - 1);
        const uint32_t* cells = cells_.data();
        int64_t i = 0;
        for (; count - i >= 11; i += 8) {
            const __m256i raw =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + 3 * i));
            const __m256i bgr =
                _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(raw, halves), spread);
            // bgr lanes hold blue | green << 8 | red << 16.
            const __m256i blue = _mm256_and_si256(_mm256_srli_epi32(bgr, kCellShift), cellMask);
            const __m256i green =
                _mm256_and_si256(_mm256_srli_epi32(bgr, 8 + kCellShift), cellMask);
            const __m256i red = _mm256_srli_epi32(bgr, 16 + kCellShift);
            const __m256i cell =
                _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(red, 2 * kCellBits),
                                                _mm256_slli_epi32(green, kCellBits)),
                                blue);
            alignas(32) std::array<uint32_t, 8> keys;
            _mm256_store_si256(reinterpret_cast<__m256i*>(keys.data()), cell);
            uint32_t all = ~0u;
            uint32_t any = 0;
            for (int k = 0; k < 8; ++k) {
                const uint32_t state = cells[keys[k]];
                indices[i + k] = static_cast<uint8_t>(state);
                all &= state;
                any |= state;
            }
            if ((all & kKnown) == 0 || (any & kHoldsColors) != 0) {
                for (int64_t k = i; k < i + 8; ++k) {
                    const uint8_t* p = pixels + 3 * k;
                    indices[k] = Find(p[2], p[1], p[0]);
                }
            }
        }
        return i;
    }
#else
    int64_t MapAvx2(const uint8_t*, uint8_t*, int64_t) {
        return 0;
    }
#endif

    uint8_t Learn(uint32_t cell, int32_t r, int32_t g, int32_t b) {
        const uint32_t box = BoxOf(r, g, b);
        if (boxes_[box] == kUnknownBox) {
            const int32_t side = 1 << kBoxShift;
            const int32_t r0 = Floor(r, kBoxShift);
            const int32_t g0 = Floor(g, kBoxShift);
            const int32_t b0 = Floor(b, kBoxShift);
            avx2_ ? BoxCandidatesAvx2(entries_.All(), r0, g0, b0, side, candidates_)
                  : BoxCandidatesScalar(entries_.All(), r0, g0, b0, side, candidates_);
            boxes_[box] = entries_.Append(candidates_);
        }
        const TEntrySpan span = entries_.Span(boxes_[box]);
        const int32_t cr = CentreOf(r);
        const int32_t cg = CentreOf(g);
        const int32_t cb = CentreOf(b);
        const uint8_t entry =
            avx2_ ? NearestInAvx2(span, cr, cg, cb) : NearestInScalar(span, cr, cg, cb);
        uint32_t& state = cells_[cell];
        // Where the one palette colour of the cell is its entry anyway, no pixel needs the
        // comparison with it.
        const bool ownEntry = (state & kHoldsColors) == kHoldsOneColor &&
                              static_cast<uint8_t>(state >> kColorEntryShift) == entry;
        state = ownEntry ? kKnown | entry : state | kKnown | entry;
        return entry;
    }

    // Keeps the first index of a colour; false when the colour was there already.
    bool AddExact(uint32_t rgb, uint8_t entry) {
        for (uint32_t slot = SlotOf(rgb);; slot = (slot + 1) % kExactSlots) {
            if (exactKeys_[slot] == rgb + 1) {
                return false;
            }
            if (exactKeys_[slot] == 0) {
                exactKeys_[slot] = rgb + 1;
                exactEntries_[slot] = entry;
                return true;
            }
        }
    }

    int32_t FindExact(uint32_t rgb) const {
        for (uint32_t slot = SlotOf(rgb); exactKeys_[slot] != 0; slot = (slot + 1) % kExactSlots) {
            if (exactKeys_[slot] == rgb + 1) {
                return exactEntries_[slot];
            }
        }
        return -1;
    }

    TEntryStore entries_;
    bool avx2_;
    std::vector<uint32_t> cells_;
    std::vector<int32_t> boxes_; // the place of each box's candidates in entries_, once known
    std::vector<uint8_t> candidates_;
    std::array<uint32_t, PaletteEntries> colors_{}; // red, green, blue as 0xRRGGBB
    std::array<uint32_t, kExactSlots> exactKeys_{};
    std::array<uint8_t, kExactSlots> exactEntries_{};
};

// Errors are kept in sixteenths, per channel in the pixels' order (blue, green, red), in two
// rows with one spare pixel at each end so that the edges need no tests.
void RemapDithered(const uint8_t* pixels, TNearestColors& nearest, uint8_t* indices, int32_t width,
                   int32_t height) {
    const size_t rowSlots = 3 * (static_cast<size_t>(width) + 2);
    std::vector<int32_t> current(rowSlots);
    std::vector<int32_t> below(rowSlots);
    for (int32_t y = 0; y < height; ++y) {
        std::fill(below.begin(), below.end(), 0);
        for (int32_t x = 0; x < width; ++x, pixels += 3, ++indices) {
            int32_t* here = &current[3 * (static_cast<size_t>(x) + 1)];
            int32_t* under = &below[3 * (static_cast<size_t>(x) + 1)];
            std::array<int32_t, 3> color;
            for (int c = 0; c < 3; ++c) {
                color[c] = std::clamp(pixels[c] + ((here[c] + 8) >> 4), 0, 255);
            }
            const uint8_t entry = nearest.Find(color[2], color[1], color[0]);
            *indices = entry;
            const std::array<int32_t, 3> chosen = {nearest.Blue(entry), nearest.Green(entry),
                                                   nearest.Red(entry)};
            for (int c = 0; c < 3; ++c) {
                const int32_t error = color[c] - chosen[c];
                here[3 + c] += 7 * error;
                under[c - 3] += 3 * error;
                under[c] += 5 * error;
                under[3 + c] += error;
            }
        }
        current.swap(below);
    }
}

void RemapWith(bool avx2, const uint8_t* pixels, const TPalette& palette, TRemapMethod method,
               uint8_t* indices, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) {
        return;
    }
    TNearestColors nearest(palette, avx2);
    if (method == TRemapMethod::Nearest) {
        nearest.Map(pixels, indices, int64_t{width} * height);
    } else {
        RemapDithered(pixels, nearest, indices, width, height);
    }
}

} // namespace

void RemapToPalette(const uint8_t* pixels, const TPalette& palette, TRemapMethod method,
                    uint8_t* indices, int32_t width, int32_t height) {
    RemapWith(HaveAvx2(), pixels, palette, method, indices, width, height);
}

namespace imaging {

void RemapToPalettePortable(const uint8_t* pixels, const TPalette& palette, TRemapMethod method,
                            uint8_t* indices, int32_t width, int32_t height) {
    RemapWith(false, pixels, palette, method, indices, width, height);
}

} // namespace imaging

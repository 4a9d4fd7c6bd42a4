// True-colour pixels mapped onto a fixed palette: the redmean choice where plain RGB distance
// would choose otherwise (worked out by hand), ties, colours that are palette entries,
// Floyd-Steinberg error diffusion step by step, and the cache of colour cells held to the full
// search over all entries (in its portable and AVX2 builds).

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "imaging/NearestEntry.h"
#include "imaging/PaletteRemap.h"

using imaging::TPalette;

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// Every entry white except the ones given.
TPalette PaletteOf(const std::map<int, Rgb>& entries) {
    TPalette palette;
    palette.fill(255);
    for (const auto& [index, c] : entries) {
        palette[3 * index] = c.r;
        palette[3 * index + 1] = c.g;
        palette[3 * index + 2] = c.b;
    }
    return palette;
}

// Pixels as the readers give them: blue, green, red.
std::vector<uint8_t> PixelsOf(const std::vector<Rgb>& colours) {
    std::vector<uint8_t> bytes;
    for (const Rgb& c : colours) {
        bytes.insert(bytes.end(), {c.b, c.g, c.r});
    }
    return bytes;
}

std::vector<uint8_t> Remap(const std::vector<Rgb>& colours, const TPalette& palette,
                           TRemapMethod method, int32_t width) {
    const auto pixels = PixelsOf(colours);
    std::vector<uint8_t> indices(colours.size(), 0xCC);
    RemapToPalette(pixels.data(), palette, method, indices.data(), width,
                   static_cast<int32_t>(colours.size()) / width);
    return indices;
}

uint8_t Nearest(Rgb colour, const TPalette& palette) {
    return Remap({colour}, palette, TRemapMethod::Nearest, 1)[0];
}

Rgb Grey(uint8_t level) {
    return {level, level, level};
}

} // namespace

TEST(PaletteRemap, NearestByRedmeanTiesToTheLowestIndexAndKeepsPaletteColours) {
    struct Case {
        const char* label;
        std::map<int, Rgb> entries;
        Rgb pixel;
        uint8_t expected;
    };
    const Case cases[] = {
        // Distances are 512 x redmean^2: (1024 + rs) dR^2 + 2048 dG^2 + (1534 - rs) dB^2.
        // Dark: to 0, dG 36: 2048 x 1296 = 2654208; to 1, dB 40, rs 40: 1494 x 1600 = 2390400.
        // Plain RGB would take 0 (1296 < 1600).
        {"dark blue", {{0, {20, 56, 100}}, {1, {20, 20, 140}}}, {20, 20, 100}, 1},
        // Red: to 0, dR 30, rs 426: 1450 x 900 = 1305000; to 1, dB 34, rs 456: 1078 x 1156 =
        // 1246168. Plain RGB would take 0 (900 < 1156).
        {"red", {{0, {198, 100, 100}}, {1, {228, 100, 134}}}, {228, 100, 100}, 1},
        // dG 20 either way: equal distances, the lower index.
        {"tie", {{2, {100, 120, 100}}, {3, {100, 80, 100}}}, {100, 100, 100}, 2},
        // A palette colour takes its own entry, though its cell's centre (100, 100, 100) is
        // entry 0 itself; of equal colours the first.
        {"palette colour", {{0, {100, 100, 100}}, {1, {97, 97, 97}}}, {97, 97, 97}, 1},
        {"cell centre", {{0, {100, 100, 100}}, {1, {97, 97, 97}}}, {100, 100, 100}, 0},
        {"repeated colour", {{4, {60, 60, 60}}, {7, {60, 60, 60}}}, {60, 60, 60}, 4},
        {"white, every other entry", {{0, {0, 0, 0}}}, {255, 255, 255}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Nearest(c.pixel, PaletteOf(c.entries)), c.expected);
    }
}

TEST(PaletteRemap, DitherDiffusesTheErrorBySixteenths) {
    // Black (0) and white (1, and every later entry). A grey's distance is 4606 x dLevel^2, so
    // a grey goes to black below 128 and to white from 128 on.
    const TPalette blackWhite = PaletteOf({{0, {0, 0, 0}}});
    // 3 x 2 of grey 100, step by step (error e of each channel; x, y):
    // (0,0) 100 -> black, e 100: right += 700, below += 500, below right += 100.
    // (1,0) 100 + (700 + 8 >> 4 = 44) = 144 -> white, e -111: right += -777, below left
    //       += -333 (167), below += -555 (-455), below right += -111.
    // (2,0) 100 + (-769 >> 4 = -49) = 51 -> black, e 51: below left += 153 (-302), below
    //       += 255 (144).
    // (0,1) 100 + (175 >> 4 = 10) = 110 -> black, e 110: right += 770 (468).
    // (1,1) 100 + (476 >> 4 = 29) = 129 -> white, e -126: right += -882 (-738).
    // (2,1) 100 + (-730 >> 4 = -46) = 54 -> black.
    EXPECT_EQ(Remap(std::vector<Rgb>(6, Grey(100)), blackWhite, TRemapMethod::Dither, 3),
              (std::vector<uint8_t>{0, 1, 0, 0, 1, 0}));
    // Without dithering every pixel is black.
    EXPECT_EQ(Remap(std::vector<Rgb>(6, Grey(100)), blackWhite, TRemapMethod::Nearest, 3),
              std::vector<uint8_t>(6, 0));
    // Over a larger area a quarter grey comes out a quarter white.
    const std::vector<uint8_t> quarter =
        Remap(std::vector<Rgb>(64 * 64, Grey(64)), blackWhite, TRemapMethod::Dither, 64);
    const auto whites = std::count(quarter.begin(), quarter.end(), 1);
    EXPECT_NEAR(static_cast<double>(whites) / quarter.size(), 64.0 / 255, 0.01);
}

TEST(PaletteRemap, AnImageOfPaletteColoursMapsBackToItsIndices) {
    // A page exported in true colour and brought back unchanged: every pixel keeps its index,
    // with or without dithering (no pixel has an error to pass on).
    std::mt19937 random(5);
    TPalette palette;
    for (auto& byte : palette) {
        byte = static_cast<uint8_t>(random());
    }
    std::vector<Rgb> colours;
    std::vector<uint8_t> indices;
    for (int i = 0; i < 40 * 30; ++i) {
        const auto index = static_cast<uint8_t>(random());
        indices.push_back(index);
        colours.push_back({palette[3 * index], palette[3 * index + 1], palette[3 * index + 2]});
    }
    for (const TRemapMethod method : {TRemapMethod::Nearest, TRemapMethod::Dither}) {
        EXPECT_EQ(Remap(colours, palette, method, 40), indices);
    }
}

TEST(PaletteRemap, CellsAgreeWithTheFullSearchAtTheirCentres) {
    std::mt19937 random(11);
    for (int round = 0; round < 4; ++round) {
        TPalette palette;
        for (auto& byte : palette) {
            // Few distinct levels: many equal colours and equal distances.
            byte = static_cast<uint8_t>(round % 2 == 0 ? random() : (random() % 4) * 85);
        }
        const imaging::TEntryStore entries(palette);
        std::vector<Rgb> centres;
        for (int i = 0; i < 3000; ++i) {
            const auto level = [&] { return static_cast<uint8_t>((random() % 32) * 8 + 4); };
            centres.push_back({level(), level(), level()});
        }
        const std::vector<uint8_t> mapped = Remap(centres, palette, TRemapMethod::Nearest, 1);
        for (size_t i = 0; i < centres.size(); ++i) {
            const Rgb& c = centres[i];
            const uint8_t full = imaging::NearestInScalar(entries.All(), c.r, c.g, c.b);
            ASSERT_EQ(mapped[i], full) << "round " << round << ", pixel " << i;
            if (HaveAvx2()) {
                ASSERT_EQ(imaging::NearestInAvx2(entries.All(), c.r, c.g, c.b), full);
            }
        }
    }
}

TEST(PaletteRemap, ABoxsCandidatesFindEveryColoursNearestEntry) {
    std::mt19937 random(23);
    for (int round = 0; round < 6; ++round) {
        TPalette palette;
        for (auto& byte : palette) {
            // Spread, clustered, and few levels (many equal colours and distances).
            byte = static_cast<uint8_t>(round % 3 == 0   ? random()
                                        : round % 3 == 1 ? 100 + random() % 40
                                                         : (random() % 4) * 85);
        }
        imaging::TEntryStore entries(palette);
        for (const int32_t side : {8, 32}) {
            const auto corner = [&] { return static_cast<int32_t>(random() % (257 - side)); };
            const int32_t r0 = corner();
            const int32_t g0 = corner();
            const int32_t b0 = corner();
            std::vector<uint8_t> candidates;
            imaging::BoxCandidatesScalar(entries.All(), r0, g0, b0, side, candidates);
            if (HaveAvx2()) {
                std::vector<uint8_t> vector;
                imaging::BoxCandidatesAvx2(entries.All(), r0, g0, b0, side, vector);
                ASSERT_EQ(vector, candidates);
            }
            const int32_t place = entries.Append(candidates);
            for (int i = 0; i < 400; ++i) {
                const int32_t r = r0 + static_cast<int32_t>(random() % side);
                const int32_t g = g0 + static_cast<int32_t>(random() % side);
                const int32_t b = b0 + static_cast<int32_t>(random() % side);
                const uint8_t full = imaging::NearestInScalar(entries.All(), r, g, b);
                ASSERT_EQ(imaging::NearestInScalar(entries.Span(place), r, g, b), full)
                    << "round " << round << " side " << side;
                if (HaveAvx2()) {
                    ASSERT_EQ(imaging::NearestInAvx2(entries.Span(place), r, g, b), full);
                }
            }
        }
    }
}

TEST(PaletteRemap, PortableAndVectorBuildsGiveTheSameIndices) {
    // A page of palette colours, grain, smooth gradients and noise; sizes whose last pixels
    // fall outside whole groups of eight.
    std::mt19937 random(31);
    TPalette palette;
    for (auto& byte : palette) {
        byte = static_cast<uint8_t>(random() % 4 == 0 ? 100 + random() % 30 : random());
    }
    for (const auto& [width, height] : {std::pair{67, 45}, std::pair{1, 13}, std::pair{10, 1}}) {
        std::vector<Rgb> colours;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int kind = (x / 8 + y) % 4;
                const auto level = [&](int base) {
                    return static_cast<uint8_t>(std::clamp(base + int(random() % 9) - 4, 0, 255));
                };
                const int entry = static_cast<int>(random() % 256);
                colours.push_back(kind == 0   ? Rgb{palette[3 * entry], palette[3 * entry + 1],
                                                  palette[3 * entry + 2]}
                                  : kind == 1 ? Rgb{level(3 * x), level(4 * y), level(x + y)}
                                  : kind == 2 ? Rgb{static_cast<uint8_t>(random()),
                                                    static_cast<uint8_t>(random()),
                                                    static_cast<uint8_t>(random())}
                                              : Rgb{level(110), level(115), level(120)});
            }
        }
        const auto pixels = PixelsOf(colours);
        for (const TRemapMethod method : {TRemapMethod::Nearest, TRemapMethod::Dither}) {
            std::vector<uint8_t> fast(colours.size());
            std::vector<uint8_t> portable(colours.size());
            RemapToPalette(pixels.data(), palette, method, fast.data(), width, height);
            imaging::RemapToPalettePortable(pixels.data(), palette, method, portable.data(), width,
                                            height);
            EXPECT_EQ(fast, portable) << width << " x " << height;
        }
    }
}

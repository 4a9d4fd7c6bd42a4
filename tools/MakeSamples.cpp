// velvane-samples FOLDER: writes three demo PBDF files into FOLDER, each holding texture
// directories whose pages are drawn here (gradients, checkers, rings, simple shapes) and named
// rectangles, so that a newcomer can open something real-looking at once:
//
//   demo_circuit.bl4   direct colour (RGB565): three 256 x 256 pages, three 128 x 128 pages
//                      and a sky page, key 0x4B21 in blocks of 0x1000 words
//   demo_paletted.bl3  paletted: three 256 x 256 pages sharing one palette, key 0x4B21
//   demo_chained.bl8   paletted, key 0x7A64, so every block after the first is chained
//
// The files are encoded by the tests' fixture builder (tests/support), not by the project's
// writer, and each is read back with the loader and the scanner before the tool reports
// success, so a drawing that happened to spell a marker word cannot slip through.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "pbdf/PodFiles.h"
#include "support/PbdfEncoder.h"
#include "support/TempFiles.h"
#include "support/TextureContent.h"
#include "textures/PodTextures.h"

namespace {

using fixtures::Rect;

struct TPage {
    std::vector<Rect> Rects;
    std::vector<uint8_t> Pixels; // RGB565 words (little-endian) or palette indices
};

struct TDirectory {
    uint32_t Flag = 0;
    std::vector<TPage> Pages;
    std::vector<uint8_t> Palette; // 768 bytes in paletted files, else empty
};

// Words between the directories, as game files have other data around their textures.
void Filler(fixtures::Content& content, size_t words) {
    for (size_t i = 0; i < words; ++i) {
        content.Word(0x01010101u * static_cast<uint32_t>(1 + i % 7));
    }
}

// The directory's header and rectangle records, then its palette and its pages' pixels.
void AddDirectory(fixtures::Content& content, const TDirectory& directory) {
    std::vector<fixtures::RectList> lists;
    for (const TPage& page : directory.Pages) {
        lists.push_back(page.Rects);
    }
    content.Directory(lists, directory.Flag);
    content.Append(directory.Palette);
    for (const TPage& page : directory.Pages) {
        content.Append(page.Pixels);
    }
}

// --- drawing ---

struct TColour {
    double R, G, B; // 0..1
};

TColour Mix(TColour a, TColour b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t};
}

// A repeatable grain in [0, 1) for pixel (x, y).
double Grain(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFF) / 65536.0;
}

template <typename Shade> std::vector<uint8_t> DrawRgb565(int side, Shade shade) {
    std::vector<uint8_t> pixels;
    pixels.reserve(static_cast<size_t>(side) * side * 2);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Coordinates in the 256 x 256 space of the rectangles, whatever the page's size.
            const TColour c = shade(x * 256.0 / side, y * 256.0 / side, x, y);
            const auto channel = [](double v, int bits) {
                return static_cast<uint16_t>(
                    std::lround(std::clamp(v, 0.0, 1.0) * ((1 << bits) - 1)));
            };
            const uint16_t p = static_cast<uint16_t>(channel(c.R, 5) << 11 | channel(c.G, 6) << 5 |
                                                     channel(c.B, 5));
            pixels.push_back(static_cast<uint8_t>(p));
            pixels.push_back(static_cast<uint8_t>(p >> 8));
        }
    }
    return pixels;
}

template <typename Index> std::vector<uint8_t> DrawPal8(Index index) {
    std::vector<uint8_t> pixels;
    pixels.reserve(256 * 256);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            pixels.push_back(static_cast<uint8_t>(std::clamp(index(x, y), 0, 255)));
        }
    }
    return pixels;
}

double Distance(double x, double y, double cx, double cy) {
    return std::hypot(x - cx, y - cy);
}

const TColour White{1, 1, 1}, Black{0, 0, 0}, Yellow{1, 0.85, 0.1}, Red{0.85, 0.1, 0.1};

TPage Asphalt(int side) {
    return {{{"lane_a.tga", 0, 0, 127, 255},
             {"lane_b.tga", 128, 0, 255, 255},
             {"centre.tga", 120, 0, 135, 255}},
            DrawRgb565(side, [](double u, double v, int x, int y) {
                TColour c = Mix({0.22, 0.22, 0.24}, {0.38, 0.38, 0.40}, Grain(x, y, 1));
                if (u < 8 || u >= 248) {
                    c = Yellow;
                }
                if (u >= 124 && u < 132 && std::fmod(v, 64) < 36) {
                    c = White;
                }
                return c;
            })};
}

TPage Checker(int side) {
    return {{{"flag.tga", 0, 0, 255, 127}, {"kerb.bmp", 0, 128, 255, 255}},
            DrawRgb565(side, [](double u, double v, int, int) {
                if (v >= 128) { // kerb stones: red and white diagonal bands
                    return std::fmod(u + v, 64) < 32 ? Red : White;
                }
                const bool dark = (static_cast<int>(u) / 32 + static_cast<int>(v) / 32) % 2 == 1;
                return dark ? Black : White;
            })};
}

TPage Sunset(int side) {
    return {{{"sun.tga", 152, 24, 231, 103}, {"hills.tga", 0, 150, 255, 255}},
            DrawRgb565(side, [](double u, double v, int, int) {
                TColour c = Mix({0.98, 0.55, 0.15}, {0.35, 0.12, 0.45}, v / 180);
                if (Distance(u, v, 192, 64) < 38) {
                    c = Mix(Yellow, {1, 0.6, 0.1}, Distance(u, v, 192, 64) / 38);
                }
                const double ridge = 170 + 18 * std::sin(u / 23) + 9 * std::sin(u / 7);
                if (v > ridge) {
                    c = Mix({0.10, 0.30, 0.12}, {0.04, 0.15, 0.06}, (v - ridge) / 80);
                }
                return c;
            })};
}

TPage Tyres(int side) {
    return {
        {{"tyre.tga", 0, 0, 255, 255}, {"hub.tga", 96, 96, 159, 159}},
        DrawRgb565(side, [](double u, double v, int, int) {
            const double d = Distance(u, v, 128, 128);
            if (d < 32) {
                return Mix({0.75, 0.75, 0.78}, {0.45, 0.45, 0.5}, d / 32);
            }
            if (d < 120) {
                return std::fmod(d, 16) < 3 ? TColour{0.2, 0.2, 0.2} : TColour{0.06, 0.06, 0.07};
            }
            return TColour{0.5, 0.6, 0.7};
        })};
}

TPage Bricks(int side) {
    return {{{"bricks.bmp", 0, 0, 255, 255}},
            DrawRgb565(side, [](double u, double v, int x, int y) {
                const int row = static_cast<int>(v) / 32;
                const double offset = row % 2 == 0 ? 0 : 32;
                const bool mortar = std::fmod(v, 32) < 4 || std::fmod(u + offset, 64) < 4;
                if (mortar) {
                    return TColour{0.78, 0.76, 0.70};
                }
                return Mix({0.62, 0.22, 0.14}, {0.75, 0.32, 0.20}, Grain(x / 4, y / 4, 7));
            })};
}

TPage Grass(int side) {
    return {{{"grass.tga", 0, 0, 255, 255}, {"sign.tga", 64, 64, 191, 127}},
            DrawRgb565(side, [](double u, double v, int x, int y) {
                if (u >= 64 && u < 192 && v >= 64 && v < 128) { // a sign board
                    const bool text = std::fmod(u, 16) < 10 && v >= 84 && v < 108;
                    return text ? Black : White;
                }
                return Mix({0.15, 0.45, 0.12}, {0.30, 0.65, 0.20}, Grain(x, y, 3) * 0.6 + v / 640);
            })};
}

// A page whose one rectangle spans 63 x 1023: the scanner shows it 256 x 256 in any file.
TPage Sky() {
    return {
        {{"sky_cloud.tga", 0, 0, 63, 1023}}, DrawRgb565(256, [](double u, double v, int, int) {
            TColour c = Mix({0.25, 0.45, 0.85}, {0.70, 0.85, 1.0}, v / 255);
            for (const auto& [cx, cy, rx, ry] :
                 {std::array<double, 4>{60, 60, 40, 14}, {170, 110, 55, 18}, {90, 180, 35, 12}}) {
                const double e = std::pow((u - cx) / rx, 2) + std::pow((v - cy) / ry, 2);
                if (e < 1) {
                    c = Mix(White, c, e * e);
                }
            }
            return c;
        })};
}

// Four ramps of 64 entries: greys, reds, greens, blues.
std::vector<uint8_t> RampPalette() {
    std::vector<uint8_t> palette(768);
    for (int i = 0; i < 256; ++i) {
        const auto level = static_cast<uint8_t>((i % 64) * 4 + 3);
        const int ramp = i / 64;
        palette[3 * i + 0] = ramp == 0 || ramp == 1 ? level : level / 4;
        palette[3 * i + 1] = ramp == 0 || ramp == 2 ? level : level / 4;
        palette[3 * i + 2] = ramp == 0 || ramp == 3 ? level : level / 4;
    }
    return palette;
}

TPage PalettedChecker() {
    return {{{"tiles.bmp", 0, 0, 255, 255}, {"tile_a.bmp", 0, 0, 31, 31}},
            DrawPal8([](int x, int y) {
                const bool dark = (x / 32 + y / 32) % 2 == 1;
                return (dark ? 192 : 128) + (x % 32 + y % 32) / 2;
            })};
}

TPage PalettedRings() {
    return {{{"rings.bmp", 0, 0, 255, 255}, {"core.bmp", 112, 112, 143, 143}},
            DrawPal8([](int x, int y) {
                const double d = Distance(x, y, 128, 128);
                return 192 + static_cast<int>(std::fmod(d, 32) * 2);
            })};
}

TPage PalettedStripes() {
    return {{{"stripes.tga", 0, 0, 255, 255}, {"band.tga", 0, 96, 255, 159}},
            DrawPal8([](int x, int y) { return ((x + y) / 16) % 2 == 0 ? 63 : 200 + (y / 8); })};
}

// --- files ---

struct TSample {
    std::string Name;
    uint32_t Key;
    int32_t BlockLength;
    std::vector<TDirectory> Directories;
    std::vector<int32_t> ExpectedSides; // of the textures the scanner should find, in order
};

// The window shows at most 13 characters of a rectangle's name.
constexpr size_t ShownNameLength = 13;

void WriteSample(const std::filesystem::path& folder, const TSample& sample) {
    for (const TDirectory& directory : sample.Directories) {
        for (const TPage& page : directory.Pages) {
            for (const Rect& rect : page.Rects) {
                if (rect.name.size() > ShownNameLength) {
                    throw std::runtime_error("rectangle name too long: " + rect.name);
                }
            }
        }
    }
    // A size word and a few header words, then the directories with filler around them.
    fixtures::Content content;
    content.Word(0).Word(0x00000001).Word(0x00010203).Word(0x0A0B0C0D);
    Filler(content, 24);
    for (const TDirectory& directory : sample.Directories) {
        AddDirectory(content, directory);
        Filler(content, 16);
    }
    const std::string path = (folder / sample.Name).string();
    fixtures::WriteFile(path, fixtures::EncodePbdf(content.Bytes(), sample.Key,
                                                   static_cast<uint32_t>(sample.BlockLength))
                                  .bytes);

    // Read it back as the window will.
    TPodBdfStream loaded;
    loaded.LoadFromFile(path);
    const TPodFileInfo info = GetPodFileInfo(path);
    TPodTextures textures;
    ScanTextures(loaded.Memory(), loaded.Size(), info.Typ, info.Ver, textures);
    std::vector<int32_t> sides;
    for (const TPodTexture& texture : textures) {
        sides.push_back(texture.Width);
    }
    if (loaded.XorKey != sample.Key || loaded.BlockLength != sample.BlockLength ||
        sides != sample.ExpectedSides) {
        throw std::runtime_error(path + " does not read back as written");
    }
    std::printf("  %s: %zu textures\n", path.c_str(), textures.size());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path folder(argv[1]);
        std::filesystem::create_directories(folder);
        // In a direct-colour circuit file the directory of the file's first marker is drawn
        // 256 x 256 and later unflagged ones 128 x 128.
        const std::vector<TSample> samples = {
            {"demo_circuit.bl4",
             0x4B21,
             0x1000,
             {{0, {Asphalt(256), Checker(256), Sunset(256)}, {}},
              {0, {Tyres(128), Bricks(128), Grass(128)}, {}},
              {0, {Sky()}, {}}},
             {256, 256, 256, 128, 128, 128, 256}},
            {"demo_paletted.bl3",
             0x4B21,
             0x1000,
             {{0, {PalettedChecker(), PalettedRings(), PalettedStripes()}, RampPalette()}},
             {256, 256, 256}},
            {"demo_chained.bl8",
             0x7A64,
             0x900,
             {{0, {PalettedRings(), PalettedChecker()}, RampPalette()}},
             {256, 256}},
        };
        std::printf("velvane-samples: writing demo files\n");
        for (const TSample& sample : samples) {
            WriteSample(folder, sample);
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velvane-samples: %s\n", error.what());
        return 1;
    }
}

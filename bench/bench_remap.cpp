// Remapping a 256 x 256 true-colour image onto a 256-entry palette, nearest and dithered, each
// as a ratio of copying the image's pixels (memcpy into warm memory) in the same run, medians
// of repetitions. Three images: an edited page (half of it the palette's own colours, half a
// soft painted gradient with grain, as a modder's image comes back from an editor); a gradient
// across the colour cube in which every pixel has a colour of its own; and noise, the worst
// case for the cache of colour cells (almost every pixel a new cell).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "BenchRatios.h"
#include "imaging/PaletteRemap.h"

namespace {

constexpr int32_t kSide = 256;
constexpr size_t kPixelBytes = size_t{3} * kSide * kSide;

// Sixteen ramps of sixteen shades, as game palettes are laid out.
const imaging::TPalette& Palette() {
    static const imaging::TPalette palette = [] {
        imaging::TPalette p{};
        const int hues[16][3] = {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1},
                                 {0, 1, 1}, {2, 1, 0}, {1, 2, 0}, {0, 2, 1}, {0, 1, 2}, {2, 0, 1},
                                 {1, 0, 2}, {2, 1, 1}, {1, 2, 1}, {1, 1, 2}};
        for (int ramp = 0; ramp < 16; ++ramp) {
            for (int shade = 0; shade < 16; ++shade) {
                for (int c = 0; c < 3; ++c) {
                    p[3 * (16 * ramp + shade) + c] =
                        static_cast<uint8_t>(hues[ramp][c] * (shade * 17) / 2);
                }
            }
        }
        return p;
    }();
    return palette;
}

std::vector<uint8_t> EditedPage() {
    const imaging::TPalette& palette = Palette();
    std::mt19937 random(7);
    std::vector<uint8_t> pixels(kPixelBytes);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            uint8_t* p = &pixels[3 * (size_t{256} * y + x)];
            if (x < kSide / 2) {
                // Rings of two ramps' shades: palette colours exactly.
                const int ring = (std::abs(x - 64) + std::abs(y - 128)) / 6;
                const int entry = (ring % 2 == 0 ? 32 : 112) + ring % 16;
                p[0] = palette[3 * entry + 2];
                p[1] = palette[3 * entry + 1];
                p[2] = palette[3 * entry];
            } else {
                // A sky painted over it: blue to pale, with a little grain.
                const int grain = static_cast<int>(random() % 7) - 3;
                p[0] = static_cast<uint8_t>(std::clamp(160 + y * 95 / 255 + grain, 0, 255));
                p[1] = static_cast<uint8_t>(std::clamp(80 + y * 140 / 255 + grain, 0, 255));
                p[2] = static_cast<uint8_t>(std::clamp(40 + y * 160 / 255 + grain, 0, 255));
            }
        }
    }
    return pixels;
}

std::vector<uint8_t> Gradient() {
    std::vector<uint8_t> pixels(kPixelBytes);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            uint8_t* p = &pixels[3 * (size_t{256} * y + x)];
            p[0] = static_cast<uint8_t>((x + y) / 2);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(x);
        }
    }
    return pixels;
}

std::vector<uint8_t> Noise() {
    std::mt19937 random(3);
    std::vector<uint8_t> pixels(kPixelBytes);
    for (uint8_t& byte : pixels) {
        byte = static_cast<uint8_t>(random());
    }
    return pixels;
}

const std::vector<uint8_t>& Image(const std::string& name) {
    static const std::vector<uint8_t> gradient = Gradient();
    static const std::vector<uint8_t> noise = Noise();
    static const std::vector<uint8_t> page = EditedPage();
    return name == "gradient" ? gradient : name == "page" ? page : noise;
}

void CopyPixels(benchmark::State& state) {
    const std::vector<uint8_t>& source = Image("gradient");
    std::vector<uint8_t> dest(kPixelBytes, 1);
    for (auto _ : state) {
        std::memcpy(dest.data(), source.data(), kPixelBytes);
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
}

void Remap(benchmark::State& state, TRemapMethod method, const std::string& image) {
    const std::vector<uint8_t>& source = Image(image);
    std::vector<uint8_t> indices(size_t{kSide} * kSide);
    for (auto _ : state) {
        RemapToPalette(source.data(), Palette(), method, indices.data(), kSide, kSide);
        benchmark::DoNotOptimize(indices.data());
    }
}

} // namespace

int main(int argc, char** argv) {
    using benchmark::RegisterBenchmark;
    RegisterBenchmark("memcpy/256x256_pixels", CopyPixels);
    const char* images[] = {"page", "gradient", "noise"};
    for (const char* image : images) {
        RegisterBenchmark((std::string("nearest/") + image).c_str(), Remap, TRemapMethod::Nearest,
                          image);
        RegisterBenchmark((std::string("dither/") + image).c_str(), Remap, TRemapMethod::Dither,
                          image);
    }
    return RunWithRatios(argc, argv, [&](TRatioReporter& reporter) {
        for (const char* image : images) {
            for (const char* method : {"nearest/", "dither/"}) {
                reporter.AddRatio(std::string(method) + image, "memcpy/256x256_pixels");
            }
        }
    });
}

// Texture directory scan speed against memchr over the same bytes: 64 MiB of pseudo-random
// content holding a few directories. memchr looks for a byte the content lacks, so it reads
// every byte; the scan should stay within a small factor of it. The candidate search alone is
// measured in its SSE2 and AVX2 builds, to show what the AVX2 one buys.
//
// Then 16 MiB of crafted content, each against memchr over its own bytes and against an
// ordinary 16 MiB scan: directories whose rectangle-count walks share one chain to the end
// (once quadratic: 38 s), and one directory followed by a marker every 4 bytes (once 4 million
// copies of it). Both should scan within 4x of the ordinary content.

#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchRatios.h"
#include "platform/CpuFeatures.h"
#include "support/TextureContent.h"
#include "textures/PodTextures.h"
#include "textures/ScanCandidates.h"

namespace {

constexpr size_t kContentBytes = size_t{64} << 20;
constexpr uint8_t kAbsentByte = 0xA5; // neither random (removed below) nor in a directory
constexpr int kDirectories = 8;

// A directory of two textures with two rectangles each, the first named with a marker.
std::vector<uint8_t> Directory() {
    const fixtures::RectList rects = {fixtures::Rect{"road.tga"}, fixtures::Rect{"road.tga"}};
    fixtures::Content directory;
    directory.Directory({rects, rects});
    return directory.Bytes();
}

const std::vector<uint8_t>& Content() {
    static const std::vector<uint8_t> content = [] {
        std::vector<uint8_t> bytes(kContentBytes);
        std::mt19937_64 random(0x5EEDu);
        for (size_t i = 0; i < bytes.size(); i += 8) {
            uint64_t word = random();
            std::memcpy(&bytes[i], &word, 8);
        }
        for (uint8_t& byte : bytes) {
            if (byte == kAbsentByte) {
                byte = 0xA4;
            }
        }
        const std::vector<uint8_t> directory = Directory();
        for (int i = 0; i < kDirectories; ++i) {
            const size_t at = (bytes.size() / kDirectories) * static_cast<size_t>(i) + 4096;
            std::memcpy(&bytes[at], directory.data(), directory.size());
        }
        return bytes;
    }();
    return content;
}

constexpr size_t kCraftedBytes = size_t{16} << 20;

// The three 16 MiB contents: ordinary (the first 16 MiB of the random content, two
// directories in it), the shared chain, and the repeated directory.
const std::vector<uint8_t>& Content16(int which) {
    static const std::vector<uint8_t> contents[3] = {
        std::vector<uint8_t>(Content().begin(),
                             Content().begin() + static_cast<long>(kCraftedBytes)),
        fixtures::SharedChainDirectories(kCraftedBytes / fixtures::kChainUnitBytes),
        fixtures::RepeatedDirectory((kCraftedBytes - 200000) / 4),
    };
    return contents[which];
}

void BM_Scan16(benchmark::State& state, int which) {
    const std::vector<uint8_t>& content = Content16(which);
    for (auto _ : state) {
        TPodTextures textures;
        ScanTextures(content.data(), static_cast<int32_t>(content.size()), 1, 4, textures);
        benchmark::DoNotOptimize(textures.data());
        if (which == 2 && textures.size() != 1) {
            state.SkipWithError("the repeated directory is not taken once");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(content.size()));
}

void BM_Memchr16(benchmark::State& state, int which) {
    const std::vector<uint8_t>& content = Content16(which);
    if (std::memchr(content.data(), kAbsentByte, content.size()) != nullptr) {
        state.SkipWithError("the content holds the byte memchr looks for");
        return;
    }
    for (auto _ : state) {
        const uint8_t* data = content.data();
        benchmark::DoNotOptimize(data);
        const void* hit = std::memchr(data, kAbsentByte, content.size());
        benchmark::DoNotOptimize(hit);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(content.size()));
}

void BM_ScanTextures(benchmark::State& state) {
    const std::vector<uint8_t>& content = Content();
    size_t found = 0;
    for (auto _ : state) {
        TPodTextures textures;
        ScanTextures(content.data(), static_cast<int32_t>(content.size()), 1, 4, textures);
        found = textures.size();
        benchmark::DoNotOptimize(textures.data());
    }
    if (found < 2 * kDirectories) {
        state.SkipWithError("planted directories not found");
    }
    state.counters["textures"] = static_cast<double>(found);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(content.size()));
}

// The candidate search alone, in one of its builds, over the whole content: the part of the
// scan that the vector builds speed up.
void BM_Candidates(benchmark::State& state, int32_t (*search)(const uint8_t*, int32_t, int32_t)) {
    const std::vector<uint8_t>& content = Content();
    const auto limit = static_cast<int32_t>(content.size() - 1);
    int32_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (int32_t o = search(content.data(), 0, limit); o < limit;
             o = search(content.data(), o + 1, limit)) {
            ++found;
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["candidates"] = found;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(content.size()));
}

void BM_CandidatesAvx2(benchmark::State& state) {
    if (!HaveAvx2()) {
        state.SkipWithError("this processor has no AVX2");
        return;
    }
    BM_Candidates(state, scancandidates::NextAvx2);
}

void BM_MemchrAbsentByte(benchmark::State& state) {
    const std::vector<uint8_t>& content = Content();
    for (auto _ : state) {
        const uint8_t* data = content.data();
        benchmark::DoNotOptimize(data); // keeps the call from being hoisted out of the loop
        const void* hit = std::memchr(data, kAbsentByte, content.size());
        benchmark::DoNotOptimize(hit);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(content.size()));
}

} // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](TRatioReporter& reporter) {
        benchmark::RegisterBenchmark("scan", BM_ScanTextures)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("memchr", BM_MemchrAbsentByte)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("candidates/sse2", BM_Candidates, scancandidates::NextSse2)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("candidates/avx2", BM_CandidatesAvx2)
            ->Unit(benchmark::kMillisecond);
        const char* const names[] = {"ordinary16", "chain16", "repeat16"};
        for (int which = 0; which < 3; ++which) {
            const std::string name = names[which];
            benchmark::RegisterBenchmark(("scan/" + name).c_str(), BM_Scan16, which)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("memchr/" + name).c_str(), BM_Memchr16, which)
                ->Unit(benchmark::kMillisecond);
        }
        reporter.AddRatio("scan", "memchr");
        for (const char* name : names) {
            reporter.AddRatio(std::string("scan/") + name, std::string("memchr/") + name);
        }
        reporter.AddRatio("scan/chain16", "scan/ordinary16");
        reporter.AddRatio("scan/repeat16", "scan/ordinary16");
        reporter.AddRatio("candidates/sse2", "memchr");
        reporter.AddRatio("candidates/avx2", "memchr");
        reporter.AddRatio("candidates/avx2", "candidates/sse2");
    });
}

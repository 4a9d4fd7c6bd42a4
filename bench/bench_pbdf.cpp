// Loading and saving 64 MiB PBDF files of the three layouts, against reading and writing the
// same bytes plainly in the same run; and the chained decoder's AVX2 build against its portable
// one.
//
// Baselines of the physical limit: read_stream reads the cached file through one reused 128 KiB
// buffer, as cat does; write_plain writes the file's bytes from warm memory in one write, and
// write_durable then flushes file and folder to the disk as a save does (a save's own ratio is
// to write_durable; the one to write_plain shows what the flush costs).
// read_plain, the earlier baseline, reads into a freshly allocated buffer and so pays the page
// faults of fresh memory that the loader pays too; it is kept for comparison.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "BenchRatios.h"
#include "pbdf/PbdfCodec.h"
#include "pbdf/PodBdfStream.h"
#include "platform/CpuFeatures.h"
#include "support/PbdfEncoder.h"
#include "support/TempFiles.h"

namespace {
using benchfiles::kLayouts;
using Layout = benchfiles::TLayout;
constexpr int32_t kFileBytes = benchfiles::kLayoutFileBytes;

// Files live in a fresh folder of their own, so that benchmarks run side by side never meet.
std::string FileFor(const Layout& layout) {
    static const fixtures::TempDir folder;
    return folder.File(std::string("bench-") + layout.name);
}

// Writes the file once per run, encoded by the tests' fixture builder rather than the writer
// measured here.
void MakeFile(const Layout& layout) {
    benchfiles::MakeLayoutFile(FileFor(layout), layout);
}

// What cat does: the file read to its end through one small buffer that stays warm.
void ReadStream(benchmark::State& state, const Layout& layout) {
    const std::string name = FileFor(layout);
    std::vector<uint8_t> buffer(128 * 1024);
    size_t total = 0;
    for (auto _ : state) {
        const int fd = ::open(name.c_str(), O_RDONLY);
        total = 0;
        ssize_t n = 0;
        while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) {
            total += static_cast<size_t>(n);
        }
        ::close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
}

void ReadPlain(benchmark::State& state, const Layout& layout) {
    const std::string name = FileFor(layout);
    const auto size = static_cast<size_t>(std::filesystem::file_size(name));
    for (auto _ : state) {
        std::vector<uint8_t> buffer(size);
        const int fd = ::open(name.c_str(), O_RDONLY);
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::read(fd, buffer.data() + done, size - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<size_t>(n);
        }
        ::close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void Load(benchmark::State& state, const Layout& layout) {
    const std::string name = FileFor(layout);
    const auto size = static_cast<int64_t>(std::filesystem::file_size(name));
    for (auto _ : state) {
        TPodBdfStream s;
        s.LoadFromFile(name);
        benchmark::DoNotOptimize(s.Memory());
    }
    state.SetBytesProcessed(state.iterations() * size);
}

// The file's bytes written from warm memory in one write; durable: then flushed to the disk
// with the folder, as a save flushes them.
void WritePlain(benchmark::State& state, const Layout& layout, bool durable) {
    const std::string source = FileFor(layout);
    const std::string target = source + ".out";
    const std::string folder = std::filesystem::path(target).parent_path().string();
    const auto size = static_cast<size_t>(std::filesystem::file_size(source));
    std::vector<uint8_t> bytes(size, 0x5A);
    for (auto _ : state) {
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
        if (durable) {
            ::fsync(fd);
            const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
            ::fsync(dir);
            ::close(dir);
        }
        ::close(fd);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    std::filesystem::remove(target);
}

void Save(benchmark::State& state, const Layout& layout) {
    const std::string source = FileFor(layout);
    const std::string target = source + ".out";
    TPodBdfStream s;
    s.LoadFromFile(source);
    for (auto _ : state) {
        s.SaveToFile(target);
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(std::filesystem::file_size(source)));
    std::filesystem::remove(target);
}

// The chained decoder alone, in one of its builds, over 64 MiB of chained blocks of 0x900 words
// in warm memory, block by block as the loader runs it. Decoding is done in place and its speed
// does not depend on the words, so each round decodes the previous round's output.
using ChainedDecoder = uint32_t (*)(const uint32_t*, uint32_t*, size_t, uint32_t&);

void DecodeChained(benchmark::State& state, ChainedDecoder decode) {
    constexpr size_t kBlockLength = 0x900;
    std::vector<uint32_t> words =
        fixtures::RandomWords(kFileBytes / 4 / kBlockLength * kBlockLength, 7);
    for (auto _ : state) {
        uint32_t sum = 0;
        for (size_t at = 0; at < words.size(); at += kBlockLength) {
            uint32_t c = 0;
            sum += decode(words.data() + at, words.data() + at, kBlockLength - 1, c);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * words.size() * 4));
}

void DecodeChainedAvx2(benchmark::State& state) {
    if (!HaveAvx2()) {
        state.SkipWithError("this processor has no AVX2");
        return;
    }
    DecodeChained(state, Pbdf::DecodeChainedWordsAvx2);
}
// The chained encoder over 64 MiB of plain words in warm memory, in blocks of 0x900 words (the
// second and later blocks of a file keyed 0x7A64), one block after the other or eight side by
// side (AVX2).
void EncodeChained(benchmark::State& state, bool sideBySide) {
    if (sideBySide && !HaveAvx2()) {
        state.SkipWithError("this processor has no AVX2");
        return;
    }
    constexpr size_t kBlockLength = 0x900;
    constexpr size_t kDataWords = kBlockLength - 1;
    constexpr size_t kBlocks = kFileBytes / 4 / kBlockLength / 8 * 8;
    const std::vector<uint32_t> plain = fixtures::RandomWords(kBlocks * kDataWords, 9);
    std::vector<uint32_t> out(kBlocks * kBlockLength);
    for (auto _ : state) {
        for (size_t k = 1; k < kBlocks; k += 8) {
            const size_t n = std::min<size_t>(8, kBlocks - k);
            if (sideBySide) {
                Pbdf::EncodeBlocks(plain.data() + k * kDataWords, kDataWords, Pbdf::ChainedKey, k,
                                   n, out.data() + k * kBlockLength);
            } else {
                for (size_t j = k; j < k + n; ++j) {
                    Pbdf::EncodeBlock(plain.data() + j * kDataWords, kDataWords, Pbdf::ChainedKey,
                                      j, out.data() + j * kBlockLength);
                }
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size() * 4));
}
} // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, [](TRatioReporter& reporter) {
        for (const Layout& layout : kLayouts) {
            MakeFile(layout);
            const std::string n = layout.name;
            benchmark::RegisterBenchmark(("read_stream/" + n).c_str(), ReadStream, layout)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("read_plain/" + n).c_str(), ReadPlain, layout)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("load/" + n).c_str(), Load, layout)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("write_plain/" + n).c_str(), WritePlain, layout, false)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("write_durable/" + n).c_str(), WritePlain, layout, true)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("save/" + n).c_str(), Save, layout)
                ->Unit(benchmark::kMillisecond);
            reporter.AddRatio("load/" + n, "read_stream/" + n);
            reporter.AddRatio("load/" + n, "read_plain/" + n);
            reporter.AddRatio("save/" + n, "write_durable/" + n);
            reporter.AddRatio("save/" + n, "write_plain/" + n);
        }
        benchmark::RegisterBenchmark("decode_chained/portable", DecodeChained,
                                     Pbdf::DecodeChainedWordsPortable)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("decode_chained/avx2", DecodeChainedAvx2)
            ->Unit(benchmark::kMillisecond);
        reporter.AddRatio("decode_chained/avx2", "decode_chained/portable");
        benchmark::RegisterBenchmark("encode_chained/one_block_at_a_time", EncodeChained, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("encode_chained/eight_side_by_side", EncodeChained, true)
            ->Unit(benchmark::kMillisecond);
        reporter.AddRatio("encode_chained/eight_side_by_side",
                          "encode_chained/one_block_at_a_time");
    });
}

// The texture image converters on a 256 x 256 texture (the largest the game uses), each
// against the physical limit measured in the same run: a memcpy of the converter's output bytes
// (file, texture and palette, or bitmap) into warm memory. The earlier baseline, moving the
// texture's bytes through the same kind of streams as the converters use, is kept beside it.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BenchRatios.h"
#include "imaging/PodUtils.h"
#include "platform/MemoryStream.h"
#include "support/StreamBytes.h"

namespace {

constexpr int32_t kSide = 256;

TMemoryStream RandomStream(int32_t size, unsigned seed) {
    return fixtures::StreamOf(fixtures::RandomBytes(static_cast<size_t>(size), seed));
}

TMemoryStream& Rgb565Texture() {
    static TMemoryStream s = RandomStream(2 * kSide * kSide, 1);
    return s;
}
TMemoryStream& Pal8Texture() {
    static TMemoryStream s = RandomStream(kSide * kSide, 2);
    return s;
}
TMemoryStream& Pal8Palette() {
    static TMemoryStream s = RandomStream(768, 3);
    return s;
}

// One exported file of each form, made once.
TMemoryStream& FileOf(const std::string& form) {
    static std::map<std::string, TMemoryStream> files;
    auto [it, fresh] = files.try_emplace(form);
    if (fresh) {
        Rgb565Texture().SetPosition(0);
        Pal8Texture().SetPosition(0);
        Pal8Palette().SetPosition(0);
        if (form == "rgb565_tga") {
            Rgb565ToTga(Rgb565Texture(), it->second, kSide, kSide);
        } else if (form == "rgb565_bmp") {
            Rgb565ToBmp(Rgb565Texture(), it->second, kSide, kSide);
        } else if (form == "pal8_tga") {
            Pal8ToTga(Pal8Texture(), Pal8Palette(), it->second, kSide, kSide);
        } else {
            Pal8ToBmp(Pal8Texture(), Pal8Palette(), it->second, kSide, kSide);
        }
    }
    return it->second;
}

// Baseline: read the source whole into a buffer and write it to a fresh stream.
void CopyThroughStreams(benchmark::State& state, TMemoryStream* source) {
    for (auto _ : state) {
        source->SetPosition(0);
        std::vector<uint8_t> buffer(static_cast<size_t>(source->Size()));
        source->ReadBuffer(buffer.data(), source->Size());
        TMemoryStream dest;
        dest.WriteBuffer(buffer.data(), source->Size());
        benchmark::DoNotOptimize(dest.Memory());
    }
}

// The physical limit: the bytes a converter outputs, copied into memory that stays warm.
void MemcpyOutput(benchmark::State& state, size_t bytes) {
    const std::vector<uint8_t> source(bytes, 0x5A);
    std::vector<uint8_t> dest(bytes, 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(source.data());
        std::memcpy(dest.data(), source.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// The bytes each converter outputs on the bench's texture.
size_t OutputBytes(const std::string& converter) {
    constexpr size_t kRgb565 = 2 * kSide * kSide;
    constexpr size_t kPal8 = kSide * kSide;
    const std::map<std::string, size_t> bytes = {
        {"Rgb565ToTga", FileOf("rgb565_tga").Size()},
        {"Rgb565ToBmp", FileOf("rgb565_bmp").Size()},
        {"TgaToRgb565", kRgb565},
        {"BmpToRgb565", kRgb565},
        {"Rgb565ToDib", 3 * kSide * kSide},
        {"Pal8ToTga", FileOf("pal8_tga").Size()},
        {"Pal8ToBmp", FileOf("pal8_bmp").Size()},
        {"TgaToPal8", kPal8 + 768},
        {"BmpToPal8", kPal8 + 768},
        {"Pal8ToDib", kPal8 + 1024},
    };
    return bytes.at(converter);
}

void Export(benchmark::State& state, void (*exporter)(TStream&, TStream&, int32_t, int32_t)) {
    for (auto _ : state) {
        Rgb565Texture().SetPosition(0);
        TMemoryStream dest;
        exporter(Rgb565Texture(), dest, kSide, kSide);
        benchmark::DoNotOptimize(dest.Memory());
    }
}

void ExportPal8(benchmark::State& state,
                void (*exporter)(TStream&, TStream&, TStream&, int32_t, int32_t)) {
    for (auto _ : state) {
        Pal8Texture().SetPosition(0);
        Pal8Palette().SetPosition(0);
        TMemoryStream dest;
        exporter(Pal8Texture(), Pal8Palette(), dest, kSide, kSide);
        benchmark::DoNotOptimize(dest.Memory());
    }
}

void Import(benchmark::State& state, void (*importer)(TStream&, TStream&, int32_t, int32_t),
            const std::string& form) {
    TMemoryStream& file = FileOf(form);
    for (auto _ : state) {
        file.SetPosition(0);
        TMemoryStream pixels;
        importer(file, pixels, kSide, kSide);
        benchmark::DoNotOptimize(pixels.Memory());
    }
}

void ImportPal8(benchmark::State& state,
                void (*importer)(TStream&, TStream&, TStream&, int32_t, int32_t),
                const std::string& form) {
    TMemoryStream& file = FileOf(form);
    for (auto _ : state) {
        file.SetPosition(0);
        TMemoryStream pixels;
        TMemoryStream palette;
        importer(file, pixels, palette, kSide, kSide);
        benchmark::DoNotOptimize(pixels.Memory());
    }
}

void PreviewRgb565(benchmark::State& state) {
    for (auto _ : state) {
        Rgb565Texture().SetPosition(0);
        benchmark::DoNotOptimize(Rgb565ToDib(Rgb565Texture(), kSide, kSide));
    }
}

void PreviewPal8(benchmark::State& state) {
    for (auto _ : state) {
        Pal8Texture().SetPosition(0);
        Pal8Palette().SetPosition(0);
        benchmark::DoNotOptimize(Pal8ToDib(Pal8Texture(), Pal8Palette(), kSide, kSide));
    }
}

} // namespace

int main(int argc, char** argv) {
    using benchmark::RegisterBenchmark;
    RegisterBenchmark("copy/rgb565_texture", CopyThroughStreams, &Rgb565Texture());
    RegisterBenchmark("copy/pal8_texture", CopyThroughStreams, &Pal8Texture());
    RegisterBenchmark("Rgb565ToTga", Export, Rgb565ToTga);
    RegisterBenchmark("Rgb565ToBmp", Export, Rgb565ToBmp);
    RegisterBenchmark("TgaToRgb565", Import, TgaToRgb565, "rgb565_tga");
    RegisterBenchmark("BmpToRgb565", Import, BmpToRgb565, "rgb565_bmp");
    RegisterBenchmark("Rgb565ToDib", PreviewRgb565);
    RegisterBenchmark("Pal8ToTga", ExportPal8, Pal8ToTga);
    RegisterBenchmark("Pal8ToBmp", ExportPal8, Pal8ToBmp);
    RegisterBenchmark("TgaToPal8", ImportPal8, TgaToPal8, "pal8_tga");
    RegisterBenchmark("BmpToPal8", ImportPal8, BmpToPal8, "pal8_bmp");
    RegisterBenchmark("Pal8ToDib", PreviewPal8);
    const char* const rgb565[] = {"Rgb565ToTga", "Rgb565ToBmp", "TgaToRgb565", "BmpToRgb565",
                                  "Rgb565ToDib"};
    const char* const pal8[] = {"Pal8ToTga", "Pal8ToBmp", "TgaToPal8", "BmpToPal8", "Pal8ToDib"};
    for (const auto* names : {&rgb565, &pal8}) {
        for (const char* name : *names) {
            RegisterBenchmark((std::string("memcpy/") + name).c_str(), MemcpyOutput,
                              OutputBytes(name));
        }
    }
    return RunWithRatios(argc, argv, [&](TRatioReporter& reporter) {
        for (const char* name : rgb565) {
            reporter.AddRatio(name, std::string("memcpy/") + name);
        }
        for (const char* name : pal8) {
            reporter.AddRatio(name, std::string("memcpy/") + name);
        }
        for (const char* name : rgb565) {
            reporter.AddRatio(name, "copy/rgb565_texture");
        }
        for (const char* name : pal8) {
            reporter.AddRatio(name, "copy/pal8_texture");
        }
    });
}

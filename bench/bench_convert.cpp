// The texture image converters on a 256 x 256 texture (the largest the game uses), each
// against the physical limit measured in the same run: a memcpy of the converter's output bytes
// (file, texture and palette, or bitmap) into warm memory. The earlier baseline, moving the
// texture's bytes through the same kind of streams as the converters use, is kept beside it.
// A rectangle's region exported and imported beside its whole page: a quarter of the page
// (128 x 128) should cost about a quarter of the page's time plus a fixed part, which an 8 x 8
// region shows.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "BenchRatios.h"
#include "imaging/PodUtils.h"
#include "pbdf/PodBdfStream.h"
#include "platform/MemoryStream.h"
#include "support/StreamBytes.h"
#include "textures/TextureRegions.h"

namespace {

constexpr int32_t kSide = 256;

TMemoryStream RandomStream(int32_t size, unsigned seed) {
    return fixtures::StreamOf(fixtures::RandomBytes(static_cast<size_t>(size), seed));
}

// Made on the first call and then shared by every benchmark that reads it, as are the two streams
// below. The read position is shared too, so each user rewinds before reading.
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
            // Any form not named above ends up here, so a new form needs a branch of its own
            // before this one.
            Pal8ToBmp(Pal8Texture(), Pal8Palette(), it->second, kSide, kSide);
        }
    }
    return it->second;
}

// Baseline: read the source whole into a buffer and write it to a fresh stream.
void CopyThroughStreams(benchmark::State& state, TMemoryStream* source) {
    for (auto _ : state) {
        source->SetPosition(0);
        // Allocated anew in each iteration, like the destination stream, so the cost of fresh
        // memory is part of this baseline, unlike in MemcpyOutput.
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
    // Filling the buffer here touches its memory before the timed loop starts.
    std::vector<uint8_t> dest(bytes, 0);
    for (auto _ : state) {
        // This and ClobberMemory are there to keep the compiler from dropping a copy whose result
        // nothing reads.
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
    // at() throws std::out_of_range for an unknown name, so a converter added to the lists in main
    // needs an entry here or the program ends before measuring anything.
    return bytes.at(converter);
}

// The destination is a new stream in each iteration, so the time includes growing it from empty.
// The source is rewound inside the loop because each run reads the shared stream again from its
// start.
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
    // Fetched before the loop, so making the file is not timed. The form has to be one the
    // importer reads, for example "rgb565_tga" for TgaToRgb565.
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
        // Both outputs start empty in each iteration, so allocating the palette's memory is timed
        // along with that of the pixels.
        TMemoryStream pixels;
        TMemoryStream palette;
        importer(file, pixels, palette, kSide, kSide);
        benchmark::DoNotOptimize(pixels.Memory());
    }
}

void PreviewRgb565(benchmark::State& state) {
    for (auto _ : state) {
        Rgb565Texture().SetPosition(0);
        // The converter returns its bitmap, so there is no destination stream; passing the result
        // on keeps the call from being optimised away.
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

// Content holding one 256 x 256 page of each form, the paletted one after its palette.
struct TPages {
    TPodBdfStream content;
    TPodTexture rgb565;
    TPodTexture pal8;

    TPages() {
        const std::vector<uint8_t> bytes =
            fixtures::RandomBytes(2 * kSide * kSide + 768 + kSide * kSide, 4);
        // The size has to be set first, since the copy writes straight into the stream's memory
        // and does not grow it.
        content.SetSize(static_cast<int32_t>(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), content.Memory());
        rgb565.Width = rgb565.Height = pal8.Width = pal8.Height = kSide;
        pal8.PalData = 2 * kSide * kSide;
        pal8.PixData = pal8.PalData + 768;
    }
};

TPages& Pages() {
    static TPages pages;
    return pages;
}

const TPodTexture& PageOf(bool paletted) {
    return paletted ? Pages().pal8 : Pages().rgb565;
}

constexpr TTextureRegion kPage{0, 0, kSide, kSide};
// Half the side each way, so 16,384 of the page's 65,536 pixels. The 8 x 8 region has only 64,
// which leaves mostly the fixed cost of a call.
constexpr TTextureRegion kQuarter{64, 64, kSide / 2, kSide / 2};
constexpr TTextureRegion kTiny{100, 100, 8, 8};

// The region's image file in TGA, made once.
TMemoryStream& RegionFile(bool paletted, const TTextureRegion& region) {
    static std::map<std::tuple<bool, int32_t, int32_t>, TMemoryStream> files;
    auto [it, fresh] = files.try_emplace({paletted, region.Width, region.Left});
    if (fresh) {
        ExportRegion(Pages().content, PageOf(paletted), region, TImageFormat::Tga, it->second);
    }
    return it->second;
}

// The page as the window's Export writes it, or the region as Export Region does.
void ExportPage(benchmark::State& state, bool paletted) {
    for (auto _ : state) {
        TMemoryStream dest;
        ExportTexture(Pages().content, PageOf(paletted), TImageFormat::Tga, dest);
        benchmark::DoNotOptimize(dest.Memory());
    }
}

void ExportPart(benchmark::State& state, bool paletted, TTextureRegion region) {
    for (auto _ : state) {
        TMemoryStream dest;
        ExportRegion(Pages().content, PageOf(paletted), region, TImageFormat::Tga, dest);
        benchmark::DoNotOptimize(dest.Memory());
    }
}

// The page's new bytes from an image, as an import's undo step takes them: the whole page, or
// the page with the region's image put in.
void ImportPage(benchmark::State& state, bool paletted) {
    // The page's image is made as a region that covers the whole page, before the timed loop, and
    // then read by the whole-page import.
    TMemoryStream& file = RegionFile(paletted, kPage);
    for (auto _ : state) {
        file.SetPosition(0);
        benchmark::DoNotOptimize(
            ReadTextureImport(Pages().content, PageOf(paletted), TImageFormat::Tga, file));
    }
}

void ImportPart(benchmark::State& state, bool paletted, TTextureRegion region) {
    TMemoryStream& file = RegionFile(paletted, region);
    for (auto _ : state) {
        file.SetPosition(0);
        benchmark::DoNotOptimize(
            ReadRegionImport(Pages().content, PageOf(paletted), region, TImageFormat::Tga, file));
    }
}

} // namespace

// Registers all benchmarks first, then hands RunWithRatios a function that only names the pairs to
// compare. Pairs are matched to results by name, so a misspelt name does not stop the run: its
// line just reports no ratio.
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
    // These names serve three times: as the registered names above, as keys in OutputBytes and as
    // the measured side of the ratios below. All three must agree.
    const char* const rgb565[] = {"Rgb565ToTga", "Rgb565ToBmp", "TgaToRgb565", "BmpToRgb565",
                                  "Rgb565ToDib"};
    const char* const pal8[] = {"Pal8ToTga", "Pal8ToBmp", "TgaToPal8", "BmpToPal8", "Pal8ToDib"};
    // Both pointers must have the same type for this list, so the two arrays need equal lengths; a
    // converter added to just one of them does not compile.
    for (const auto* names : {&rgb565, &pal8}) {
        for (const char* name : *names) {
            // OutputBytes runs here, during registration, so the exports it needs are made before
            // any timing.
            RegisterBenchmark((std::string("memcpy/") + name).c_str(), MemcpyOutput,
                              OutputBytes(name));
        }
    }
    for (const bool paletted : {false, true}) {
        const std::string form = paletted ? "pal8" : "rgb565";
        RegisterBenchmark(("page/export_" + form).c_str(), ExportPage, paletted);
        RegisterBenchmark(("region/export_quarter_" + form).c_str(), ExportPart, paletted,
                          kQuarter);
        RegisterBenchmark(("region/export_8x8_" + form).c_str(), ExportPart, paletted, kTiny);
        RegisterBenchmark(("page/import_" + form).c_str(), ImportPage, paletted);
        RegisterBenchmark(("region/import_quarter_" + form).c_str(), ImportPart, paletted,
                          kQuarter);
        RegisterBenchmark(("region/import_8x8_" + form).c_str(), ImportPart, paletted, kTiny);
    }
    // Capturing by reference works because the function is called within RunWithRatios, while the
    // name arrays of main still exist.
    return RunWithRatios(argc, argv, [&](TRatioReporter& reporter) {
        for (const char* form : {"rgb565", "pal8"}) {
            for (const char* way : {"export", "import"}) {
                // Rebuilds the names registered above: "region/export_quarter_rgb565" is set
                // against "page/export_rgb565". A ratio near 0.25 for the quarter means the cost
                // follows the area.
                const std::string page = std::string("page/") + way + "_" + form;
                for (const char* part : {"quarter", "8x8"}) {
                    reporter.AddRatio(std::string("region/") + way + "_" + part + "_" + form, page);
                }
            }
        }
        for (const char* name : rgb565) {
            reporter.AddRatio(name, std::string("memcpy/") + name);
        }
        for (const char* name : pal8) {
            reporter.AddRatio(name, std::string("memcpy/") + name);
        }
        // A second ratio for the same converters, now against copying the texture through streams;
        // each pair prints its own line.
        for (const char* name : rgb565) {
            reporter.AddRatio(name, "copy/rgb565_texture");
        }
        for (const char* name : pal8) {
            reporter.AddRatio(name, "copy/pal8_texture");
        }
    });
}

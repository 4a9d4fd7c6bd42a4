// The PBDF files the benchmarks open, written by the tests' fixture builder (not by the writer
// being measured): shared by the benchmark programs and by velvane-bench-files, which writes
// them for the whole-process timings of bench/cli_vs_cat.
#pragma once

#include <cstdint>
#include <string>

namespace benchfiles {

// A file layout: key and block length in words (0: unblocked).
struct TLayout {
    const char* name;
    uint32_t key;
    int32_t blockLength;
};

// The three layouts of the load and save benchmarks.
inline constexpr TLayout kLayouts[] = {
    {"xor_0x1000", 0x4B21, 0x1000},
    {"chained_0x900", 0x7A64, 0x900},
    {"unblocked", 0x4B21, 0},
};

inline constexpr int32_t kLayoutFileBytes = 64 * 1024 * 1024;

// About kLayoutFileBytes of pseudo-random words in the layout (whole blocks only).
void MakeLayoutFile(const std::string& name, const TLayout& layout);

// The textures file: 16 MiB keyed 0x4B21 in blocks of 0x1000 words, holding 300 direct-colour
// textures (69 of 256 x 256, then 231 of 128 x 128) with four named rectangles each.
inline constexpr int32_t kTexturesFileBytes = 16 * 1024 * 1024;
inline constexpr int kLargeTextures = 69;
inline constexpr int kSmallTextures = 231;

// Writes the textures file; raises std::runtime_error unless the scan finds its 300 textures.
void MakeTexturesFile(const std::string& name);

// A synthetic game install: kInstallFiles data files, five of each kind of the file kind table,
// in a subfolder per type, each encoded with its kind's key and block length (the chained
// scheme for the 0x7A64 kinds) and holding directories of textures (random pixels, like real
// pictures) and other data; about 200 MiB and 3,000 textures in all, the largest file a 24 MiB
// circuit.
inline constexpr int kInstallFiles = 100;

struct TInstall {
    int Files = 0;
    int64_t Bytes = 0;
    int64_t LargestFileBytes = 0;
    int Textures = 0;
};

// Writes the install into folder (made when missing); raises std::runtime_error unless the scan
// of each file's content finds the textures planted in it.
TInstall MakeInstall(const std::string& folder);

} // namespace benchfiles

// velvane-bench-files FOLDER: writes the benchmark files into FOLDER for the whole-process
// timings of bench/cli_vs_cat: one 64 MiB file per layout (named after it, .bin), the 16 MiB
// file of 300 textures (textures.bl4) and the synthetic game install (install/).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "BenchFiles.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velvane-bench-files FOLDER\n");
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        std::filesystem::create_directories(folder);
        for (const benchfiles::TLayout& layout : benchfiles::kLayouts) {
            benchfiles::MakeLayoutFile((folder / (std::string(layout.name) + ".bin")).string(),
                                       layout);
        }
        benchfiles::MakeTexturesFile((folder / "textures.bl4").string());
        benchfiles::MakeInstall((folder / "install").string());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velvane-bench-files: %s\n", error.what());
        return 1;
    }
    return 0;
}

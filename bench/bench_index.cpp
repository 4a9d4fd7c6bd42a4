// Indexing a synthetic game install (100 files of every kind, about 200 MiB, about 3,000
// textures) against reading every file of it once through one small buffer, as cat does; and
// the index's peak memory against the install's largest file.
//
// The peak is measured once, before the timings: the process's high-water mark of resident
// memory is reset (Linux: /proc/self/clear_refs), the folder indexed, and the mark read again;
// the growth over the memory resident before is what the index took at its peak, summaries
// included.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "BenchRatios.h"
#include "support/TempFiles.h"
#include "workspace/FolderIndex.h"

namespace {
const fixtures::TempDir& Folder() {
    static const fixtures::TempDir folder;
    return folder;
}

std::string InstallFolder() {
    return Folder().File("install");
}

// Every file of the install, listed once.
const std::vector<std::string>& InstallFiles() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> paths;
        for (const TIndexedFile& f : ListDataFiles(InstallFolder()).Files) {
            paths.push_back(f.Path);
        }
        return paths;
    }();
    return files;
}

// What cat does for each file: read to its end through one small buffer that stays warm.
void ReadAll(benchmark::State& state) {
    std::vector<char> buffer(128 * 1024);
    int64_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (const std::string& name : InstallFiles()) {
            const int fd = ::open(name.c_str(), O_RDONLY);
            ssize_t n = 0;
            while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) {
                total += n;
            }
            ::close(fd);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * total);
}

void Index(benchmark::State& state) {
    size_t textures = 0;
    for (auto _ : state) {
        const TFolderIndex index = IndexFolder(InstallFolder());
        textures = index.TextureCount();
        if (index.FailedCount() != 0) {
            state.SkipWithError("a file of the install failed");
        }
    }
    state.counters["textures"] = static_cast<double>(textures);
}

// A line "Name:   1234 kB" of /proc/self/status, in bytes; 0 when it is not there.
int64_t StatusBytes(const char* name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(name) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return std::stoll(line.substr(prefix.size())) * 1024;
        }
    }
    return 0;
}

// The resident memory the index adds at its peak, or -1 where the high-water mark cannot be reset.
int64_t IndexPeakBytes() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5" << std::flush;
    if (!clear) {
        return -1;
    }
    const int64_t before = StatusBytes("VmRSS");
    {
        const TFolderIndex index = IndexFolder(InstallFolder());
        benchmark::DoNotOptimize(index.Files.data());
    }
    return StatusBytes("VmHWM") - before;
}
} // namespace

int main(int argc, char** argv) {
    const benchfiles::TInstall install = benchfiles::MakeInstall(InstallFolder());
    std::printf("install: %d files, %.1f MiB, %d textures, largest file %.1f MiB\n", install.Files,
                static_cast<double>(install.Bytes) / (1 << 20), install.Textures,
                static_cast<double>(install.LargestFileBytes) / (1 << 20));
    // Into the page cache, and the listing done, before anything is measured.
    IndexFolder(InstallFolder());
    const int64_t peak = IndexPeakBytes();
    const int result = RunWithRatios(argc, argv, [](TRatioReporter& reporter) {
        benchmark::RegisterBenchmark("read_all", ReadAll)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("index", Index)->Unit(benchmark::kMillisecond);
        reporter.AddRatio("index", "read_all");
    });
    if (peak < 0) {
        std::printf("  index peak memory: not measured (cannot reset the high-water mark)\n");
    } else {
        std::printf("  %-40s / %-32s = %.2fx\n", "index peak memory (resident growth)",
                    "largest file",
                    static_cast<double>(peak) / static_cast<double>(install.LargestFileBytes));
    }
    return result;
}

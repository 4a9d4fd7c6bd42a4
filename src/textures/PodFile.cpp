#include "textures/PodFile.h"

#include "pbdf/KindCheck.h"
#include "platform/CpuFeatures.h"
#include "platform/FileUtils.h"
#include "textures/ScanCandidates.h"

namespace {
// Candidates kept of a load: 256 KiB of offsets, thousands of times the candidates of ordinary
// content; content crafted with more is searched on from the last one kept.
constexpr size_t kCandidatesKept = size_t{1} << 16;
} // namespace

void LoadPodFile(const std::string& fileName, TPodFile& file, TBytePairFinder* candidates) {
    file.Name = fileName;
    file.Textures.clear();
    file.Info = TPodFileInfo{};
    file.KindWarning.reset();
    // The content is replaced in the memory the stream holds (a folder's files are loaded one
    // after the other through one file); a file that cannot be loaded leaves it empty.
    file.Stream.XorKey = 0;
    file.Stream.BlockLength = 0;
    try {
        file.Stream.LoadFromFile(fileName, candidates);
    } catch (...) {
        file.Stream.Reset();
        throw;
    }
    file.Info = GetPodFileInfo(fileName);
    file.KindWarning = KindMismatchWarning(ExtractFileName(fileName), file.Stream, file.Info,
                                           CheckFirstBlock(file.Stream, file.Info));
}

void ScanPodFile(TPodFile& file, const TBytePairFinder* candidates) {
    ScanTextures(file.Stream.Memory(), file.Stream.Size(), file.Info.Typ, file.Info.Ver,
                 file.Textures, candidates);
}

std::unique_ptr<TBytePairFinder> CandidateFinderForLoads() {
    if (!HaveAvx512()) {
        return nullptr;
    }
    return std::make_unique<TBytePairFinder>(scancandidates::CandidateByteClasses(),
                                             kCandidatesKept);
}

void OpenPodFile(const std::string& fileName, TPodFile& file) {
    LoadPodFile(fileName, file);
    ScanPodFile(file);
}

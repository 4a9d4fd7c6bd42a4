// The folder faults on Windows, which can arrange neither: a folder's read-only attribute does
// not stop files being made in it, and there is no limit on the size of the files a program
// writes.
#include "FolderFaults.h"

namespace fixtures {

ReadOnlyFolder::ReadOnlyFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

void ReadOnlyFolder::Release() {
    active_ = false;
}

FileSizeLimit::FileSizeLimit(std::uint64_t) {}

FileSizeLimit::~FileSizeLimit() = default;

bool MakeFifo(const std::filesystem::path&) {
    return false;
}

} // namespace fixtures

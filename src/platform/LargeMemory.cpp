#include "platform/LargeMemory.h"

#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>

namespace {
constexpr size_t kHugePage = size_t{2} << 20;
// From this size on a buffer gets whole huge pages: one fault and 2 MiB of zeroing cost less
// than the 4 KiB faults of the buffer, and at most half of the memory is left over.
constexpr size_t kHugeFrom = size_t{1} << 20;

size_t HugeRounded(size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}
} // namespace

void* AllocateLarge(size_t bytes) {
    if (bytes < kHugeFrom) {
        return std::calloc(bytes == 0 ? 1 : bytes, 1);
    }
    if (bytes > SIZE_MAX / 2) {
        return nullptr;
    }
    // Map one huge page more than needed, then give back the ends so that the rest starts on a
    // 2 MiB boundary; fresh anonymous memory reads as zero.
    const size_t size = HugeRounded(bytes);
    void* mapped = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        return nullptr;
    }
    auto* start = static_cast<char*>(mapped);
    const size_t lead = (kHugePage - reinterpret_cast<uintptr_t>(start) % kHugePage) % kHugePage;
    if (lead != 0) {
        ::munmap(start, lead);
    }
    char* aligned = start + lead;
    ::munmap(aligned + size, kHugePage - lead);
    // Only a hint: where the kernel has no huge page at hand it maps small ones as usual.
    (void)::madvise(aligned, size, MADV_HUGEPAGE);
    return aligned;
}

void FreeLarge(void* memory, size_t bytes) noexcept {
    if (memory == nullptr) {
        return;
    }
    if (bytes < kHugeFrom) {
        std::free(memory);
        return;
    }
    ::munmap(memory, HugeRounded(bytes));
}

#else

void* AllocateLarge(size_t bytes) {
    return std::calloc(bytes == 0 ? 1 : bytes, 1);
}

void FreeLarge(void* memory, size_t /*bytes*/) noexcept {
    std::free(memory);
}

#endif

TLargeBuffer::TLargeBuffer(size_t bytes) : data_(AllocateLarge(bytes)), size_(bytes) {
    if (data_ == nullptr) {
        throw std::bad_alloc();
    }
}

#pragma once
// The classification of 64 bytes at once through a table of byte classes of 128 entries (bit 0
// of an entry for a first byte, bit 1 for a second byte; TBytePairFinder's table), held in two
// registers: a byte permute reads the low seven bits of each byte, so bytes with the top bit set
// are in neither set by their sign. Shared by the finder that searches while it decodes and by
// the texture scan's own search, so that both classify alike. Only where HaveAvx512().

#include <cstdint>

#include "platform/CpuFeatures.h"

#ifdef VELVANE_X86
#include <immintrin.h>

// Bit i of first (second) is set where byte i of bytes is a first (second) byte; low and high
// are the table's entries 0-63 and 64-127.
VELVANE_TARGET_AVX512 inline void ClassifyBytesAvx512(__m512i bytes, __m512i low, __m512i high,
                                                      uint64_t& first, uint64_t& second) {
    const __mmask64 belowHalf = ~_mm512_movepi8_mask(bytes);
    const __m512i found = _mm512_permutex2var_epi8(low, bytes, high);
    first = _mm512_mask_test_epi8_mask(belowHalf, found, _mm512_set1_epi8(1));
    second = _mm512_mask_test_epi8_mask(belowHalf, found, _mm512_set1_epi8(2));
}
#endif

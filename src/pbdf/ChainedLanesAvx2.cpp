// Eight chained blocks encoded side by side in the eight lanes of AVX2 vectors. Within a block
// every raw word depends on the one before, so one block is encoded at the pace of the chain
// step's latency; the chain starts again in every block, so eight blocks have eight
// independent chains and one vector step advances all of them. Words move between the blocks
// and the lanes through 8 x 8 transposes, eight words of each block at a time.

#include "pbdf/PbdfCodec.h"
#include "platform/CpuFeatures.h"

#ifdef VELVANE_X86
#include <immintrin.h>

namespace Pbdf {

namespace {
constexpr size_t kLanes = 8;

// ifSet in the lanes whose sign bit of sign is set, ifClear in the others.
VELVANE_TARGET_AVX2 inline __m256i Select(__m256i ifSet, __m256i ifClear, __m256i sign) {
    return _mm256_castps_si256(_mm256_blendv_ps(
        _mm256_castsi256_ps(ifClear), _mm256_castsi256_ps(ifSet), _mm256_castsi256_ps(sign)));
}

// ChainWord in every lane: a bit of c is tested by shifting it into the sign bit.
VELVANE_TARGET_AVX2 inline __m256i ChainStep(__m256i word, __m256i c) {
    const __m256i bit16 = _mm256_slli_epi32(c, 15);
    const __m256i bit17 = _mm256_slli_epi32(c, 14);
    const __m256i bit1 = _mm256_slli_epi32(c, 30);
    const __m256i bit0 = _mm256_slli_epi32(c, 31);
    const __m256i low = Select(_mm256_sub_epi32(_mm256_set1_epi32(ChainC1), c),
                               _mm256_sub_epi32(c, _mm256_set1_epi32(ChainC4)), bit16);
    const __m256i fromC3 = _mm256_sub_epi32(_mm256_set1_epi32(ChainC3), c);
    const __m256i fromC2 = _mm256_add_epi32(c, _mm256_set1_epi32(ChainC2));
    const __m256i high =
        Select(_mm256_add_epi32(fromC3, fromC3), _mm256_add_epi32(fromC2, fromC2), bit16);
    const __m256i m = Select(high, low, bit17);
    const __m256i flip = Select(Select(_mm256_set1_epi32(0xFFFF), _mm256_setzero_si256(), bit1),
                                _mm256_set1_epi32(-1), bit0);
    return _mm256_xor_si256(_mm256_xor_si256(word, flip), m);
}

// Transposes the 8 x 8 words held in rows.
VELVANE_TARGET_AVX2 inline void Transpose(__m256i rows[kLanes]) {
    const __m256i a0 = _mm256_unpacklo_epi32(rows[0], rows[1]);
    const __m256i a1 = _mm256_unpackhi_epi32(rows[0], rows[1]);
    const __m256i a2 = _mm256_unpacklo_epi32(rows[2], rows[3]);
    const __m256i a3 = _mm256_unpackhi_epi32(rows[2], rows[3]);
    const __m256i a4 = _mm256_unpacklo_epi32(rows[4], rows[5]);
    const __m256i a5 = _mm256_unpackhi_epi32(rows[4], rows[5]);
    const __m256i a6 = _mm256_unpacklo_epi32(rows[6], rows[7]);
    const __m256i a7 = _mm256_unpackhi_epi32(rows[6], rows[7]);
    const __m256i b0 = _mm256_unpacklo_epi64(a0, a2);
    const __m256i b1 = _mm256_unpackhi_epi64(a0, a2);
    const __m256i b2 = _mm256_unpacklo_epi64(a1, a3);
    const __m256i b3 = _mm256_unpackhi_epi64(a1, a3);
    const __m256i b4 = _mm256_unpacklo_epi64(a4, a6);
    const __m256i b5 = _mm256_unpackhi_epi64(a4, a6);
    const __m256i b6 = _mm256_unpacklo_epi64(a5, a7);
    const __m256i b7 = _mm256_unpackhi_epi64(a5, a7);
    rows[0] = _mm256_permute2x128_si256(b0, b4, 0x20);
    rows[1] = _mm256_permute2x128_si256(b1, b5, 0x20);
    rows[2] = _mm256_permute2x128_si256(b2, b6, 0x20);
    rows[3] = _mm256_permute2x128_si256(b3, b7, 0x20);
    rows[4] = _mm256_permute2x128_si256(b0, b4, 0x31);
    rows[5] = _mm256_permute2x128_si256(b1, b5, 0x31);
    rows[6] = _mm256_permute2x128_si256(b2, b6, 0x31);
    rows[7] = _mm256_permute2x128_si256(b3, b7, 0x31);
}
} // namespace

VELVANE_TARGET_AVX2 void EncodeChainedBlocks8Avx2(const uint32_t* plain, size_t dataWords,
                                                  uint32_t* out) {
    const size_t blockLength = dataWords + 1;
    __m256i chain = _mm256_setzero_si256(); // lane j: the chain of block j
    __m256i sum = _mm256_setzero_si256();
    size_t i = 0;
    for (; dataWords - i >= kLanes; i += kLanes) {
        __m256i words[kLanes]; // row j: words i to i + 7 of block j, then word i + j of each
        for (size_t j = 0; j < kLanes; ++j) {
            words[j] =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(plain + j * dataWords + i));
        }
        Transpose(words);
        for (__m256i& word : words) {
            sum = _mm256_add_epi32(sum, word);
            chain = ChainStep(word, chain);
            word = chain;
        }
        Transpose(words);
        for (size_t j = 0; j < kLanes; ++j) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j * blockLength + i), words[j]);
        }
    }
    // The last words of each block, fewer than eight, one block after the other.
    alignas(32) uint32_t chains[kLanes];
    alignas(32) uint32_t sums[kLanes];
    _mm256_store_si256(reinterpret_cast<__m256i*>(chains), chain);
    _mm256_store_si256(reinterpret_cast<__m256i*>(sums), sum);
    for (size_t j = 0; j < kLanes; ++j) {
        out[j * blockLength + dataWords] =
            sums[j] + EncodeChainedWords(plain + j * dataWords + i, out + j * blockLength + i,
                                         dataWords - i, chains[j]);
    }
}

} // namespace Pbdf

#else

namespace Pbdf {
// No AVX2 on this processor family: HaveAvx2() is false and this is never called, but it is
// defined all the same, one block after the other.
void EncodeChainedBlocks8Avx2(const uint32_t* plain, size_t dataWords, uint32_t* out) {
    for (size_t j = 0; j < 8; ++j) {
        EncodeBlock(plain + j * dataWords, dataWords, ChainedKey, 1, out + j * (dataWords + 1));
    }
}
} // namespace Pbdf

#endif

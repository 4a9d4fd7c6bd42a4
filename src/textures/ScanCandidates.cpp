#include "textures/ScanCandidates.h"

#include <bit>

#include "pbdf/ByteClassesAvx512.h"
#include "platform/CpuFeatures.h"

#ifdef VELVANE_X86
#include <immintrin.h>
#endif

namespace scancandidates {

namespace {
// The AVX-512 search classifies 64 bytes in one step through a table of 128 entries (a byte
// permute across two registers): bit 0 of an entry is set for the first bytes, bit 1 for the
// second bytes in either case. The permute reads the low seven bits of a byte only, so bytes
// with the top bit set (none of them a candidate's) are left out by their sign.
struct TByteClasses {
    alignas(64) uint8_t Entries[128] = {};

    constexpr TByteClasses() {
        for (int byte = 0; byte < 128; ++byte) {
            const auto b = static_cast<uint8_t>(byte);
            Entries[byte] =
                static_cast<uint8_t>((IsFirstByte(b) ? 1 : 0) | (IsSecondByte(b) ? 2 : 0));
        }
    }
};
constexpr TByteClasses kByteClasses;
} // namespace

const uint8_t* CandidateByteClasses() {
    return kByteClasses.Entries;
}

int32_t NextScalar(const uint8_t* content, int32_t o, int32_t limit) {
    for (; o < limit; ++o) {
        if (IsCandidate(content + o)) {
            return o;
        }
    }
    return limit;
}

#ifdef VELVANE_X86

namespace {

// Content is far larger than the caches and read once; asking for the bytes 2 KiB ahead of the
// round roughly doubles the search's speed on large content (measured with bench_scan).
// A prefetch never faults, also past the content's end.
constexpr int32_t kPrefetchAhead = 2048;

void PrefetchAhead(const uint8_t* p) {
    _mm_prefetch(reinterpret_cast<const char*>(p) + kPrefetchAhead, _MM_HINT_T0);
}

// The vector loops test 64 offsets a round: one bit mask for "first byte is '.' or 's'" and
// one for "byte is 't', 'b' or 'k' with bit 0x20 set"; offset i is a candidate when bit i of
// the first mask and bit i + 1 of the second are set. Bit 64 of the second mask is the byte
// just past the round, content[o + 64], which lies at or before content[limit].
int32_t FirstOfRound(uint64_t first, uint64_t second, const uint8_t* next, int32_t o) {
    const uint64_t nextSecond = IsSecondByte(*next) ? 1 : 0;
    const uint64_t hits = first & ((second >> 1) | nextSecond << 63);
    return hits != 0 ? o + std::countr_zero(hits) : -1;
}

// The two masks of 16 bytes.
void Sse2Masks(const uint8_t* p, uint32_t& first, uint32_t& second) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i folded = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
    first = static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(
        _mm_cmpeq_epi8(bytes, _mm_set1_epi8('.')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('s')))));
    second = static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(folded, _mm_set1_epi8('t')),
                                                    _mm_cmpeq_epi8(folded, _mm_set1_epi8('b'))),
                                       _mm_cmpeq_epi8(folded, _mm_set1_epi8('k')))));
}

VELVANE_TARGET_AVX2 void Avx2Masks(const uint8_t* p, uint32_t& first, uint32_t& second) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i folded = _mm256_or_si256(bytes, _mm256_set1_epi8(0x20));
    first = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('.')),
                                             _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('s')))));
    second = static_cast<uint32_t>(_mm256_movemask_epi8(
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(folded, _mm256_set1_epi8('t')),
                                        _mm256_cmpeq_epi8(folded, _mm256_set1_epi8('b'))),
                        _mm256_cmpeq_epi8(folded, _mm256_set1_epi8('k')))));
}

} // namespace

int32_t NextSse2(const uint8_t* content, int32_t o, int32_t limit) {
    while (limit - o >= 64) {
        const uint8_t* p = content + o;
        PrefetchAhead(p);
        uint64_t first = 0;
        uint64_t second = 0;
        for (size_t part = 0; part < 4; ++part) {
            uint32_t f = 0;
            uint32_t s = 0;
            Sse2Masks(p + 16 * part, f, s);
            first |= uint64_t{f} << (16 * part);
            second |= uint64_t{s} << (16 * part);
        }
        const int32_t hit = FirstOfRound(first, second, p + 64, o);
        if (hit >= 0) {
            return hit;
        }
        o += 64;
    }
    return NextScalar(content, o, limit);
}

VELVANE_TARGET_AVX2 int32_t NextAvx2(const uint8_t* content, int32_t o, int32_t limit) {
    while (limit - o >= 64) {
        const uint8_t* p = content + o;
        PrefetchAhead(p);
        uint32_t firstLow = 0;
        uint32_t secondLow = 0;
        uint32_t firstHigh = 0;
        uint32_t secondHigh = 0;
        Avx2Masks(p, firstLow, secondLow);
        Avx2Masks(p + 32, firstHigh, secondHigh);
        const int32_t hit = FirstOfRound(firstLow | uint64_t{firstHigh} << 32,
                                         secondLow | uint64_t{secondHigh} << 32, p + 64, o);
        if (hit >= 0) {
            return hit;
        }
        o += 64;
    }
    return NextScalar(content, o, limit);
}

// The table of byte classes in two registers.
struct TAvx512Classes {
    __m512i LowHalf;
    __m512i HighHalf;
};

// The two masks of the 64 bytes at p.
VELVANE_TARGET_AVX512 inline void Avx512Masks(const uint8_t* p, const TAvx512Classes& classes,
                                              uint64_t& first, uint64_t& second) {
    ClassifyBytesAvx512(_mm512_loadu_si512(p), classes.LowHalf, classes.HighHalf, first, second);
}

// Each round's masks are made one round ahead while two whole rounds remain, so that the last
// offset of a round is judged by the next round's second-byte mask instead of by a look at the
// byte after the round of its own (which cost as much as the rest of the round).
VELVANE_TARGET_AVX512 int32_t NextAvx512(const uint8_t* content, int32_t o, int32_t limit) {
    const TAvx512Classes classes{_mm512_load_si512(kByteClasses.Entries),
                                 _mm512_load_si512(kByteClasses.Entries + 64)};
    if (limit - o >= 128) {
        uint64_t first = 0;
        uint64_t second = 0;
        Avx512Masks(content + o, classes, first, second);
        while (limit - o >= 128) {
            const uint8_t* p = content + o;
            PrefetchAhead(p);
            uint64_t nextFirst = 0;
            uint64_t nextSecond = 0;
            Avx512Masks(p + 64, classes, nextFirst, nextSecond);
            const uint64_t hits = first & ((second >> 1) | nextSecond << 63);
            if (hits != 0) {
                return o + std::countr_zero(hits);
            }
            first = nextFirst;
            second = nextSecond;
            o += 64;
        }
    }
    while (limit - o >= 64) {
        const uint8_t* p = content + o;
        uint64_t first = 0;
        uint64_t second = 0;
        Avx512Masks(p, classes, first, second);
        const int32_t hit = FirstOfRound(first, second, p + 64, o);
        if (hit >= 0) {
            return hit;
        }
        o += 64;
    }
    return NextScalar(content, o, limit);
}

TNextCandidate FastestNext() {
    return HaveAvx512() ? NextAvx512 : HaveAvx2() ? NextAvx2 : NextSse2;
}

#else

int32_t NextSse2(const uint8_t* content, int32_t o, int32_t limit) {
    return NextScalar(content, o, limit);
}

int32_t NextAvx2(const uint8_t* content, int32_t o, int32_t limit) {
    return NextScalar(content, o, limit);
}

int32_t NextAvx512(const uint8_t* content, int32_t o, int32_t limit) {
    return NextScalar(content, o, limit);
}

TNextCandidate FastestNext() {
    return NextScalar;
}

#endif

} // namespace scancandidates

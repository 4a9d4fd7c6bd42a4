#pragma once
// The scan's fast search for marker candidates. Every marker word starts with '.' or 's'
// followed by a byte that, with bit 0x20 set, is 't', 'b' or 'k'; an offset whose two bytes
// pass that test is a candidate, and only candidates are compared with the marker words.
// Testing two bytes keeps false candidates rare in ordinary content (about 1 in 5500 bytes of
// random data), so the search runs over whole vectors almost all the time.
// Internal to the scan; the variants are public so that a test can hold them to the same
// answers.

#include <cstdint>

#include "platform/CpuFeatures.h"

namespace scancandidates {

constexpr bool IsFirstByte(uint8_t byte) {
    return byte == '.' || byte == 's';
}

constexpr bool IsSecondByte(uint8_t byte) {
    const uint8_t folded = byte | 0x20;
    return folded == 't' || folded == 'b' || folded == 'k';
}

// Whether the two bytes at p make a candidate.
constexpr bool IsCandidate(const uint8_t* p) {
    return IsFirstByte(p[0]) && IsSecondByte(p[1]);
}

// The first offset in [o, limit) that IsCandidate accepts, or limit. Each reads bytes up to
// content[limit], which the caller guarantees lies inside the content.
int32_t NextScalar(const uint8_t* content, int32_t o, int32_t limit);
int32_t NextSse2(const uint8_t* content, int32_t o, int32_t limit);
int32_t NextAvx2(const uint8_t* content, int32_t o, int32_t limit);   // only where HaveAvx2()
int32_t NextAvx512(const uint8_t* content, int32_t o, int32_t limit); // only where HaveAvx512()

// The candidates' bytes as a table of 128 entries, one a byte value: bit 0 for a first byte,
// bit 1 for a second byte (the table a TBytePairFinder takes, to find candidates while the
// content is decoded).
const uint8_t* CandidateByteClasses();

// The fastest variant this processor runs, for a caller to choose once.
using TNextCandidate = int32_t (*)(const uint8_t* content, int32_t o, int32_t limit);
TNextCandidate FastestNext();

} // namespace scancandidates

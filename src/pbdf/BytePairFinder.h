#pragma once
// TBytePairFinder: the offsets of decoded content where a byte of one set is followed by a byte
// of another, found while the content is decoded. A reader that would search the content for
// such pairs afterwards (the texture scan, for its marker candidates) is handed them instead
// and need not read the content once more; where the processor has AVX-512 the XOR scheme's
// words are decoded and searched in one pass, in registers.
//
// The two sets are given as a table of 128 entries, one a byte value: bit 0 set for a first
// byte, bit 1 for a second byte; bytes of 128 and more are in neither. At most capacity offsets
// are kept: CompleteBelow() says below which offset the list holds every pair there is, so that
// a reader searches on by itself from there.
//
//   TBytePairFinder pairs(classes, 1 << 16);
//   stream.LoadFromFile(name, &pairs);   // told of every word as it is decoded
//   ... pairs.Offsets() below pairs.CompleteBelow() ...

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/CpuFeatures.h"

class TBytePairFinder {
public:
    TBytePairFinder(const uint8_t* classes, size_t capacity);

    // Forgets the content seen: the next words are the start of a new content.
    void Reset();

    // The plain words that follow the content seen so far, searched.
    void Find(const uint32_t* plain, size_t words);
    // The raw words that follow, decoded by XOR with key into out (which may be raw itself or
    // lie before it) and searched; returns the sum of the plain words, as Pbdf::DecodeXorWords
    // does.
    uint32_t DecodeXorWords(const uint32_t* raw, uint32_t* out, size_t words, uint32_t key);

    // The offsets found, in rising order.
    const std::vector<int32_t>& Offsets() const { return offsets_; }
    // Every pair starting below this offset is in Offsets(): the content seen but its last byte
    // (whose pair is not decided yet), or the first pair that found the list full.
    int64_t CompleteBelow() const;

private:
    // Takes the pairs of the next bytes of the content: first and second mark the bytes of
    // the two sets (bit i: byte i), count bytes of at most 64.
    void Take(uint64_t first, uint64_t second, size_t count);
    // Byte by byte, where the processor has no AVX-512.
    void FindBytes(const uint8_t* bytes, size_t count);
    // Decodes (out null: only reads) and searches 64 bytes a step; only where HaveAvx512().
    VELVANE_TARGET_AVX512 uint32_t DecodeAvx512(const uint32_t* raw, uint32_t* out, size_t words,
                                                uint32_t key);

    uint8_t classes_[128];
    size_t capacity_;
    std::vector<int32_t> offsets_;
    int64_t seen_ = 0;          // bytes of content seen
    bool pendingFirst_ = false; // the last byte seen is a first byte
    int64_t fullAt_ = -1;       // the first pair the list had no room for; -1: none yet
};

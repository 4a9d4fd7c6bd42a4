#pragma once
// The PBDF word schemes and the block decoder, on bytes in memory. TPodBdfStream uses them to
// load and save files; they take no file and keep no state, so they can be driven directly.
//
// A PBDF file is a run of 32-bit little-endian words. A blocked file is cut into blocks of
// BlockLength words whose last word is the plain sum of the block's decoded data words. Data
// words are stored as word XOR key, except in the second and later blocks of a file whose key
// is 0x7A64, which use the chained scheme (each word mixed with the previous raw word).

#include <cstddef>
#include <cstdint>

namespace Pbdf {

inline constexpr uint32_t ChainedKey = 0x7A64;
inline constexpr uint32_t ChainC1 = 0x3AF70BC4;
inline constexpr uint32_t ChainC2 = 0x07091971;
inline constexpr uint32_t ChainC3 = 0x11E67319;
inline constexpr uint32_t ChainC4 = 0x50A4A89D;

// One step of the chained scheme: given the previous raw word c of the block (0 for its first
// word), turns a raw word into its plain word, and equally a plain word into its raw word.
// Bits 16-17 of c choose the mixing word m; bits 0-1 choose the complement: 1 none, 3 the low
// 16 bits, 0 and 2 all bits. Written as selects on single bits, which compile without branches
// (c is random, so branches would be mispredicted) and let the decoder vectorise.
constexpr uint32_t ChainWord(uint32_t word, uint32_t c) {
    // All-ones when bit b of c is set (shift it to the sign bit, then spread it).
    const auto bitMask = [c](int b) {
        return static_cast<uint32_t>(static_cast<int32_t>(c << (31 - b)) >> 31);
    };
    const auto select = [](uint32_t ifSet, uint32_t ifClear, uint32_t mask) {
        return (ifSet & mask) | (ifClear & ~mask);
    };
    const uint32_t bit16 = bitMask(16);
    const uint32_t low = select(ChainC1 - c, c - ChainC4, bit16);
    const uint32_t high = select(2u * (ChainC3 - c), 2u * (c + ChainC2), bit16);
    const uint32_t m = select(high, low, bitMask(17));
    const uint32_t flip = select(bitMask(1) & 0xFFFFu, 0xFFFFFFFFu, bitMask(0));
    return word ^ flip ^ m;
}

// Each returns the sum (mod 2^32) of the plain words it handled.
// XOR scheme in place.
uint32_t XorWords(uint32_t* words, size_t count, uint32_t key);
// Chained decoding in place; chain starts at c and ends as the last raw word. Runs the AVX2
// build where the processor has AVX2 (twice the words a step), else the portable one; both
// are callable so that tests hold each to the same answers.
uint32_t DecodeChainedWords(uint32_t* words, size_t count, uint32_t& c);
uint32_t DecodeChainedWordsPortable(uint32_t* words, size_t count, uint32_t& c);
uint32_t DecodeChainedWordsAvx2(uint32_t* words, size_t count,
                                uint32_t& c); // only where HaveAvx2()
// Encoding from plain to out (which must not overlap plain).
uint32_t EncodeXorWords(const uint32_t* plain, uint32_t* out, size_t count, uint32_t key);
uint32_t EncodeChainedWords(const uint32_t* plain, uint32_t* out, size_t count, uint32_t& c);

// Whether block k of a file with this key uses the chained scheme (else the XOR scheme).
constexpr bool IsChainedBlock(uint32_t xorKey, size_t k) {
    return xorKey == ChainedKey && k > 0;
}

// Encodes block k of a file: its dataWords plain words by the block's scheme, then their sum
// as the checksum word, into out (dataWords + 1 words, not overlapping plain).
void EncodeBlock(const uint32_t* plain, size_t dataWords, uint32_t xorKey, size_t k, uint32_t* out);

struct TDecodeResult {
    size_t ContentBytes = 0;    // decoded data bytes now at the start of the buffer
    bool ChecksumError = false; // a block after the first failed its checksum
};

// Decodes, in place, the whole words of a PBDF file of fileSize bytes held in words
// (fileSize / 4 of them). xorKey 0 is derived from the first word; blockLength <= 0 is
// detected (the smallest multiple of 128 words whose count divides fileSize and whose checksum
// matches), else used as given: every block, the first included, is then decoded and checked.
// The decoded data words are packed at the start of the buffer, checksum words dropped.
TDecodeResult DecodeFile(uint32_t* words, int64_t fileSize, uint32_t& xorKey, int32_t& blockLength);

} // namespace Pbdf

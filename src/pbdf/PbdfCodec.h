#pragma once
// The PBDF word schemes and the block decoder, on bytes in memory. TPodBdfStream uses them to
// load and save files; they take no file and keep no state, so they can be driven directly.
//
// A PBDF file is a run of 32-bit little-endian words. A blocked file is cut into blocks of
// BlockLength words whose last word is the plain sum of the block's decoded data words. Data
// words are stored as word XOR key, except in the second and later blocks of a file whose key
// is 0x7A64, which use the chained scheme (each word mixed with the previous raw word).

#include <algorithm>
#include <cstddef>
#include <cstdint>

class TBytePairFinder;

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

// Each returns the sum (mod 2^32) of the plain words it handled. Decoders read raw words and
// write plain words to out, which may be raw itself or lie before it (decoding in place).
// Each runs the widest build the processor has: AVX-512 (four times the words a step of the
// portable build), AVX2 (twice), else the portable one; the builds are callable so that tests
// hold each to the same answers.
// XOR scheme.
uint32_t DecodeXorWords(const uint32_t* raw, uint32_t* out, size_t count, uint32_t key);
uint32_t DecodeXorWordsPortable(const uint32_t* raw, uint32_t* out, size_t count, uint32_t key);
uint32_t DecodeXorWordsAvx2(const uint32_t* raw, uint32_t* out, size_t count,
                            uint32_t key); // only where HaveAvx2()
uint32_t DecodeXorWordsAvx512(const uint32_t* raw, uint32_t* out, size_t count,
                              uint32_t key); // only where HaveAvx512()
// Chained decoding; chain starts at c and ends as the last raw word.
uint32_t DecodeChainedWords(const uint32_t* raw, uint32_t* out, size_t count, uint32_t& c);
uint32_t DecodeChainedWordsPortable(const uint32_t* raw, uint32_t* out, size_t count, uint32_t& c);
uint32_t DecodeChainedWordsAvx2(const uint32_t* raw, uint32_t* out, size_t count,
                                uint32_t& c); // only where HaveAvx2()
uint32_t DecodeChainedWordsAvx512(const uint32_t* raw, uint32_t* out, size_t count,
                                  uint32_t& c); // only where HaveAvx512()
// The sums alone, of the plain words the decoders would write: a check that keeps no content.
uint32_t SumXorWords(const uint32_t* raw, size_t count, uint32_t key);
uint32_t SumChainedWords(const uint32_t* raw, size_t count, uint32_t& c);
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

// Encodes count consecutive blocks of a file, the first of them block firstBlock: their
// count * dataWords plain words, each block's raw words followed by its checksum word, into out
// (count * (dataWords + 1) words, not overlapping plain). Where the processor has AVX2, chained
// blocks are encoded eight at a time side by side, else one after the other.
void EncodeBlocks(const uint32_t* plain, size_t dataWords, uint32_t xorKey, size_t firstBlock,
                  size_t count, uint32_t* out);
// Eight chained blocks side by side, as EncodeBlock would encode each; only where HaveAvx2().
void EncodeChainedBlocks8Avx2(const uint32_t* plain, size_t dataWords, uint32_t* out);

// Decodes a PBDF file handed over in pieces, in file order, into the content: the loader reads
// the file a chunk at a time into a small buffer and decodes each chunk from there while it is
// in the cache. The key and block length are found as DecodeFile says; the decoded data words
// are packed from the start of the content, checksum words dropped.
//
//   TFileDecoder decoder(fileSize, key, blockLength);
//   while (size_t n = std::min(decoder.WordsWanted(), chunkWords)) {
//       read n raw words into chunk;
//       decoder.Decode(chunk, n, content);   // content: room for fileSize / 4 words
//   }
class TFileDecoder {
public:
    // xorKey 0: derived from the first word; blockLength <= 0: detected.
    TFileDecoder(int64_t fileSize, uint32_t xorKey, int32_t blockLength);

    // Decodes the next count raw words (at most WordsWanted()); the plain words go on at
    // content + ContentWords(). raw may be that very place or lie after it (decoding in place).
    void Decode(const uint32_t* raw, size_t count, uint32_t* content) {
        DecodeTo(raw, count, content + contentWords_);
    }
    // Decode, the plain words written from out on; out null: every checksum is checked, and
    // ContentWords() counted, without the plain words being written anywhere (a check of a
    // file that keeps no content).
    void DecodeTo(const uint32_t* raw, size_t count, uint32_t* out);

    // The raw words still to be handed over: 0 once every whole block is decoded (bytes after
    // the last whole block are never read) or a checksum has failed. A key still to be derived
    // wants the first word even of a file too short for one block.
    size_t WordsWanted() const {
        const size_t words = checksumError_ ? 0 : wordsTotal_ - wordsDone_;
        return keyPending_ ? std::max<size_t>(words, 1) : words;
    }
    uint32_t XorKey() const { return key_; }
    int32_t BlockLength() const { return blockLength_; }
    size_t ContentWords() const { return contentWords_; }
    // A block after the first failed its checksum; the content holds its data words.
    bool ChecksumError() const { return checksumError_; }
    // From now on every plain word written is also searched by pairs (BytePairFinder.h), XOR
    // words as they are decoded; null: none.
    void FindPairs(TBytePairFinder* pairs) { pairs_ = pairs; }

private:
    // Each writes its plain words at out and moves out past them (out null: writes nothing).
    void Detect(const uint32_t*& raw, size_t& count, uint32_t*& out);
    void DecodeBlocks(const uint32_t* raw, size_t count, uint32_t*& out);
    void StartBlocks(int32_t blockLength);
    // No block length was given and none has been found yet.
    bool Detecting() const { return blockLength_ == 0; }

    int64_t fileSize_;
    uint32_t key_;
    bool keyPending_;         // the key is derived from the first word, not yet seen
    int32_t blockLength_ = 0; // 0 until given or found
    bool checksumError_ = false;
    size_t wordsTotal_;       // raw words to decode: the whole words, or the whole blocks
    size_t wordsDone_ = 0;    // raw words handled so far
    size_t contentWords_ = 0; // plain words written so far
    uint32_t sum_ = 0;        // detection: of every word so far; blocks: of this block's words
    uint32_t chain_ = 0;      // chained blocks: the last raw word of this block
    TBytePairFinder* pairs_ = nullptr;
};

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

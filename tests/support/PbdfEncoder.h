#pragma once
// PBDF files encoded from the file-format rules alone, apart from the project's writer, so that
// a test of the loader never takes its input from the loader's own counterpart: data words
// XORed with the key, blocks closed by the plain sum of their data words, and in files keyed
// 0x7A64 every block after the first in the chained scheme, spelled out step by step.

#include <cstdint>
#include <vector>

#include "LittleEndian.h"

namespace fixtures {

// The key whose files chain every block after the first.
inline constexpr uint32_t ChainedKey = 0x7A64;

// One step of the chained scheme: the raw word that stores plain after the raw word chain (0 at
// the start of a block). Decoding is the same step with the raw word in the place of plain.
uint32_t ChainStep(uint32_t plain, uint32_t chain);

// Encodes plain data words in blocks of blockLength words, each closed by its checksum word;
// blockLength 0: no blocks, every word XOR key. The words must fill whole blocks.
Bytes EncodeWords(const std::vector<uint32_t>& plain, uint32_t key, uint32_t blockLength);

// count pseudo-random words, the same for the same seed.
std::vector<uint32_t> RandomWords(size_t count, uint32_t seed);

// Plain words of `blocks` whole blocks of blockLength, pseudo-random but fixed by seed, the first
// holding the size of the encoded file plus extraBytes (as game files have it).
std::vector<uint32_t> PlainWords(size_t blocks, uint32_t blockLength, uint32_t seed = 7,
                                 uint32_t extraBytes = 0);

// The words as content bytes.
Bytes ContentBytes(const std::vector<uint32_t>& words);

struct PbdfFile {
    Bytes bytes;   // as stored on disk
    Bytes content; // as the loader decodes it
};

// A PBDF file holding content: padded with zero bytes to whole words and, when blocked, to whole
// blocks, its first word set to the size of the file, then encoded.
PbdfFile EncodePbdf(Bytes content, uint32_t key, uint32_t blockLength);

} // namespace fixtures

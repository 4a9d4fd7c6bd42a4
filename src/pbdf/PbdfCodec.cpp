#include "pbdf/PbdfCodec.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/CpuFeatures.h"

static_assert(std::endian::native == std::endian::little,
              "PBDF words are little-endian and are read in place");

namespace Pbdf {

namespace {
// Chained words are handled in small chunks copied to the stack, so that the compiler sees no
// aliasing between the previous raw words and the decoded output and can vectorise.
constexpr size_t kChainChunk = 64;
} // namespace

uint32_t XorWords(uint32_t* words, size_t count, uint32_t key) {
    uint32_t sum = 0;
    for (size_t i = 0; i < count; ++i) {
        words[i] ^= key;
        sum += words[i];
    }
    return sum;
}

namespace {
// Decodes n chained words in place through the stack copy raw; n is a constant for whole
// chunks, so their loop has a fixed count and no remainder handling.
inline __attribute__((always_inline)) uint32_t DecodeChainedChunk(uint32_t* words, size_t n,
                                                                  uint32_t& c, uint32_t* raw) {
    if (n == 0) {
        return 0;
    }
    raw[0] = c;
    std::memcpy(raw + 1, words, n * sizeof(uint32_t));
    uint32_t sum = 0;
    for (size_t j = 0; j < n; ++j) {
        const uint32_t d = ChainWord(raw[j + 1], raw[j]);
        words[j] = d;
        sum += d;
    }
    c = raw[n];
    return sum;
}

// The whole decoder, inlined into each build so that each is vectorised for its processor.
inline __attribute__((always_inline)) uint32_t DecodeChainedBody(uint32_t* words, size_t count,
                                                                 uint32_t& c) {
    uint32_t sum = 0;
    uint32_t raw[kChainChunk + 1];
    size_t base = 0;
    for (; count - base >= kChainChunk; base += kChainChunk) {
        sum += DecodeChainedChunk(words + base, kChainChunk, c, raw);
    }
    return sum + DecodeChainedChunk(words + base, count - base, c, raw);
}
} // namespace

uint32_t DecodeChainedWordsPortable(uint32_t* words, size_t count, uint32_t& c) {
    return DecodeChainedBody(words, count, c);
}

VELVANE_TARGET_AVX2 uint32_t DecodeChainedWordsAvx2(uint32_t* words, size_t count, uint32_t& c) {
    return DecodeChainedBody(words, count, c);
}

uint32_t DecodeChainedWords(uint32_t* words, size_t count, uint32_t& c) {
    return HaveAvx2() ? DecodeChainedWordsAvx2(words, count, c)
                      : DecodeChainedWordsPortable(words, count, c);
}

uint32_t EncodeXorWords(const uint32_t* plain, uint32_t* out, size_t count, uint32_t key) {
    uint32_t sum = 0;
    for (size_t i = 0; i < count; ++i) {
        sum += plain[i];
        out[i] = plain[i] ^ key;
    }
    return sum;
}

uint32_t EncodeChainedWords(const uint32_t* plain, uint32_t* out, size_t count, uint32_t& c) {
    uint32_t sum = 0;
    uint32_t chain = c; // a local, so the chain stays in a register
    for (size_t i = 0; i < count; ++i) {
        sum += plain[i];
        chain = ChainWord(plain[i], chain);
        out[i] = chain;
    }
    c = chain;
    return sum;
}

void EncodeBlock(const uint32_t* plain, size_t dataWords, uint32_t xorKey, size_t k,
                 uint32_t* out) {
    uint32_t c = 0; // the chain starts again in every block
    out[dataWords] = IsChainedBlock(xorKey, k) ? EncodeChainedWords(plain, out, dataWords, c)
                                               : EncodeXorWords(plain, out, dataWords, xorKey);
}

namespace {
// Detection: walks the words as one unblocked file, decoding by XOR, and stops at the first
// word i (1-based, a multiple of 128, fileSize divisible by i) that equals the sum so far.
// Returns the block length found, or 0 with every word decoded.
int32_t DetectBlockLength(uint32_t* words, size_t wordCount, int64_t fileSize, uint32_t key) {
    uint32_t sum = 0;
    size_t i = 0; // words handled so far
    while (i < wordCount) {
        // Words i .. i+126 are data words of any candidate; word i+127 is candidate i+128.
        const size_t dataEnd = std::min(wordCount, i + 127);
        sum += XorWords(words + i, dataEnd - i, key);
        i = dataEnd;
        if (i == wordCount) {
            break;
        }
        const int64_t candidate = static_cast<int64_t>(i) + 1;
        if (fileSize % candidate == 0 && words[i] == sum) {
            return static_cast<int32_t>(candidate);
        }
        sum += (words[i] ^= key);
        ++i;
    }
    return 0;
}
} // namespace

TDecodeResult DecodeFile(uint32_t* words, int64_t fileSize, uint32_t& xorKey,
                         int32_t& blockLength) {
    TDecodeResult result;
    const size_t wordCount = static_cast<size_t>(fileSize / 4);
    if (wordCount == 0) {
        return result;
    }
    if (xorKey == 0) {
        xorKey = static_cast<uint32_t>(fileSize) ^ words[0];
    }
    size_t firstBlock = 0; // blocks already decoded
    if (blockLength <= 0) {
        blockLength = DetectBlockLength(words, wordCount, fileSize, xorKey);
        if (blockLength == 0) {
            result.ContentBytes = wordCount * 4;
            return result;
        }
        firstBlock = 1;
    }
    const size_t length = static_cast<size_t>(blockLength);
    const size_t dataWords = length - 1;
    const size_t blocks = static_cast<size_t>(fileSize / (4 * static_cast<int64_t>(length)));
    size_t out = firstBlock * dataWords;
    for (size_t k = firstBlock; k < blocks; ++k) {
        const uint32_t* in = words + k * length;
        const uint32_t checksum = in[dataWords];
        uint32_t* dest = words + out;
        std::memmove(dest, in, dataWords * sizeof(uint32_t));
        uint32_t sum = 0;
        if (IsChainedBlock(xorKey, k)) {
            uint32_t c = 0;
            sum = DecodeChainedWords(dest, dataWords, c);
        } else {
            sum = XorWords(dest, dataWords, xorKey);
        }
        out += dataWords;
        if (sum != checksum) {
            result.ChecksumError = true;
            break;
        }
    }
    result.ContentBytes = out * 4;
    return result;
}

} // namespace Pbdf

#include "pbdf/PbdfCodec.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "pbdf/BytePairFinder.h"
#include "platform/CpuFeatures.h"

static_assert(std::endian::native == std::endian::little,
              "PBDF words are little-endian and are read in place");

namespace Pbdf {

namespace {
// Chained words decoded in place are handled in small chunks copied to the stack, so that the
// compiler sees no aliasing between the previous raw words and the decoded output and can
// vectorise.
constexpr size_t kChainChunk = 64;
} // namespace

namespace {
// Each word loop is one body, inlined into a build per processor level so that each is
// vectorised for it.
inline __attribute__((always_inline)) uint32_t DecodeXorBody(const uint32_t* raw, uint32_t* out,
                                                             size_t count, uint32_t key) {
    uint32_t sum = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t plain = raw[i] ^ key;
        out[i] = plain;
        sum += plain;
    }
    return sum;
}
} // namespace

uint32_t DecodeXorWordsPortable(const uint32_t* raw, uint32_t* out, size_t count, uint32_t key) {
    return DecodeXorBody(raw, out, count, key);
}

VELVANE_TARGET_AVX2 uint32_t DecodeXorWordsAvx2(const uint32_t* raw, uint32_t* out, size_t count,
                                                uint32_t key) {
    return DecodeXorBody(raw, out, count, key);
}

VELVANE_TARGET_AVX512 uint32_t DecodeXorWordsAvx512(const uint32_t* raw, uint32_t* out,
                                                    size_t count, uint32_t key) {
    return DecodeXorBody(raw, out, count, key);
}

uint32_t DecodeXorWords(const uint32_t* raw, uint32_t* out, size_t count, uint32_t key) {
    if (HaveAvx512()) {
        return DecodeXorWordsAvx512(raw, out, count, key);
    }
    return HaveAvx2() ? DecodeXorWordsAvx2(raw, out, count, key)
                      : DecodeXorWordsPortable(raw, out, count, key);
}

namespace {
// Decodes n chained words through the stack copy chunk (which also makes decoding in place
// safe); n is a constant for whole chunks, so their loop has a fixed count and no remainder
// handling.
inline __attribute__((always_inline)) uint32_t
DecodeChainedChunk(const uint32_t* raw, uint32_t* out, size_t n, uint32_t& c, uint32_t* chunk) {
    if (n == 0) {
        return 0;
    }
    chunk[0] = c;
    std::memcpy(chunk + 1, raw, n * sizeof(uint32_t));
    uint32_t sum = 0;
    for (size_t j = 0; j < n; ++j) {
        const uint32_t d = ChainWord(chunk[j + 1], chunk[j]);
        out[j] = d;
        sum += d;
    }
    c = chunk[n];
    return sum;
}

// Whether the words out is to hold lie clear of the raw words (then no stack copy is needed).
inline bool Apart(const uint32_t* raw, const uint32_t* out, size_t count) {
    const auto rawAt = reinterpret_cast<uintptr_t>(raw);
    const auto outAt = reinterpret_cast<uintptr_t>(out);
    const uintptr_t bytes = count * sizeof(uint32_t);
    return outAt >= rawAt + bytes || rawAt >= outAt + bytes;
}

// Raw words and plain words apart (the loader decodes from its read buffer into the content):
// each plain word needs its raw word and the one before it, read in place.
inline __attribute__((always_inline)) uint32_t DecodeChainedApart(const uint32_t* __restrict raw,
                                                                  uint32_t* __restrict out,
                                                                  size_t count, uint32_t& c) {
    uint32_t sum = out[0] = ChainWord(raw[0], c);
    // The compiler cannot tell from the restrict qualifiers alone, once this is inlined, that
    // no plain word feeds a later raw word: told so, it vectorises as it does the sums.
#ifndef __clang__
#pragma GCC ivdep
#endif
    for (size_t j = 1; j < count; ++j) {
        const uint32_t d = ChainWord(raw[j], raw[j - 1]);
        out[j] = d;
        sum += d;
    }
    c = raw[count - 1];
    return sum;
}

// The whole decoder, inlined into each build so that each is vectorised for its processor.
inline __attribute__((always_inline)) uint32_t DecodeChainedBody(const uint32_t* raw, uint32_t* out,
                                                                 size_t count, uint32_t& c) {
    if (count > 0 && Apart(raw, out, count)) {
        return DecodeChainedApart(raw, out, count, c);
    }
    uint32_t sum = 0;
    uint32_t chunk[kChainChunk + 1];
    size_t base = 0;
    for (; count - base >= kChainChunk; base += kChainChunk) {
        sum += DecodeChainedChunk(raw + base, out + base, kChainChunk, c, chunk);
    }
    return sum + DecodeChainedChunk(raw + base, out + base, count - base, c, chunk);
}
} // namespace

uint32_t DecodeChainedWordsPortable(const uint32_t* raw, uint32_t* out, size_t count, uint32_t& c) {
    return DecodeChainedBody(raw, out, count, c);
}

VELVANE_TARGET_AVX2 uint32_t DecodeChainedWordsAvx2(const uint32_t* raw, uint32_t* out,
                                                    size_t count, uint32_t& c) {
    return DecodeChainedBody(raw, out, count, c);
}

VELVANE_TARGET_AVX512 uint32_t DecodeChainedWordsAvx512(const uint32_t* raw, uint32_t* out,
                                                        size_t count, uint32_t& c) {
    return DecodeChainedBody(raw, out, count, c);
}

uint32_t DecodeChainedWords(const uint32_t* raw, uint32_t* out, size_t count, uint32_t& c) {
    if (HaveAvx512()) {
        return DecodeChainedWordsAvx512(raw, out, count, c);
    }
    return HaveAvx2() ? DecodeChainedWordsAvx2(raw, out, count, c)
                      : DecodeChainedWordsPortable(raw, out, count, c);
}

namespace {
inline __attribute__((always_inline)) uint32_t SumXorBody(const uint32_t* raw, size_t count,
                                                          uint32_t key) {
    uint32_t sum = 0;
    for (size_t i = 0; i < count; ++i) {
        sum += raw[i] ^ key;
    }
    return sum;
}

VELVANE_TARGET_AVX2 uint32_t SumXorWordsAvx2(const uint32_t* raw, size_t count, uint32_t key) {
    return SumXorBody(raw, count, key);
}

VELVANE_TARGET_AVX512 uint32_t SumXorWordsAvx512(const uint32_t* raw, size_t count, uint32_t key) {
    return SumXorBody(raw, count, key);
}
} // namespace

uint32_t SumXorWords(const uint32_t* raw, size_t count, uint32_t key) {
    if (HaveAvx512()) {
        return SumXorWordsAvx512(raw, count, key);
    }
    return HaveAvx2() ? SumXorWordsAvx2(raw, count, key) : SumXorBody(raw, count, key);
}

namespace {
// Nothing is stored, so the words are read in place: each plain word needs only its raw word
// and the one before it.
inline __attribute__((always_inline)) uint32_t SumChainedBody(const uint32_t* raw, size_t count,
                                                              uint32_t& c) {
    if (count == 0) {
        return 0;
    }
    uint32_t sum = ChainWord(raw[0], c);
    for (size_t j = 1; j < count; ++j) {
        sum += ChainWord(raw[j], raw[j - 1]);
    }
    c = raw[count - 1];
    return sum;
}

VELVANE_TARGET_AVX2 uint32_t SumChainedWordsAvx2(const uint32_t* raw, size_t count, uint32_t& c) {
    return SumChainedBody(raw, count, c);
}

VELVANE_TARGET_AVX512 uint32_t SumChainedWordsAvx512(const uint32_t* raw, size_t count,
                                                     uint32_t& c) {
    return SumChainedBody(raw, count, c);
}
} // namespace

uint32_t SumChainedWords(const uint32_t* raw, size_t count, uint32_t& c) {
    if (HaveAvx512()) {
        return SumChainedWordsAvx512(raw, count, c);
    }
    return HaveAvx2() ? SumChainedWordsAvx2(raw, count, c) : SumChainedBody(raw, count, c);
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

void EncodeBlocks(const uint32_t* plain, size_t dataWords, uint32_t xorKey, size_t firstBlock,
                  size_t count, uint32_t* out) {
    constexpr size_t kSideBySide = 8;
    const size_t blockLength = dataWords + 1;
    const bool sideBySide = xorKey == ChainedKey && HaveAvx2();
    for (size_t j = 0; j < count;) {
        const size_t k = firstBlock + j;
        if (sideBySide && IsChainedBlock(xorKey, k) && count - j >= kSideBySide) {
            EncodeChainedBlocks8Avx2(plain + j * dataWords, dataWords, out + j * blockLength);
            j += kSideBySide;
        } else {
            EncodeBlock(plain + j * dataWords, dataWords, xorKey, k, out + j * blockLength);
            ++j;
        }
    }
}

namespace {
// Block lengths are multiples of this many words.
constexpr size_t kLengthStep = 128;
} // namespace

TFileDecoder::TFileDecoder(int64_t fileSize, uint32_t xorKey, int32_t blockLength)
    : fileSize_(fileSize), key_(xorKey), keyPending_(xorKey == 0 && fileSize >= 4),
      wordsTotal_(static_cast<size_t>(fileSize / 4)) {
    if (blockLength > 0) {
        StartBlocks(blockLength);
    }
}

void TFileDecoder::StartBlocks(int32_t blockLength) {
    blockLength_ = blockLength;
    const auto length = static_cast<size_t>(blockLength);
    wordsTotal_ = static_cast<size_t>(fileSize_ / (4 * int64_t{blockLength})) * length;
    sum_ = 0;
}

void TFileDecoder::DecodeTo(const uint32_t* raw, size_t count, uint32_t* out) {
    if (keyPending_ && count > 0) {
        key_ = static_cast<uint32_t>(fileSize_) ^ raw[0];
        keyPending_ = false;
    }
    count = std::min(count, WordsWanted());
    if (count == 0) {
        return;
    }
    if (Detecting()) {
        Detect(raw, count, out);
    }
    if (!Detecting()) {
        // Once the length is found, only the whole blocks remain to be decoded.
        DecodeBlocks(raw, std::min(count, WordsWanted()), out);
    }
}

// Walks the words as one unblocked file, decoding by XOR, and stops after the first word i
// (1-based, a multiple of 128, fileSize divisible by i) that equals the sum of the words before
// it: the block length is i, and the words after it are decoded as blocks. When no word
// passes, every word has been decoded and the file has no blocks.
void TFileDecoder::Detect(const uint32_t*& raw, size_t& count, uint32_t*& out) {
    while (count > 0) {
        // Words up to the next candidate are data words of any block length still possible.
        const size_t candidate = wordsDone_ / kLengthStep * kLengthStep + kLengthStep - 1;
        const size_t data = std::min(candidate - wordsDone_, count);
        sum_ += out == nullptr      ? SumXorWords(raw, data, key_)
                : pairs_ != nullptr ? pairs_->DecodeXorWords(raw, out, data, key_)
                                    : DecodeXorWords(raw, out, data, key_);
        wordsDone_ += data;
        contentWords_ += data;
        if (out != nullptr) {
            out += data;
        }
        raw += data;
        count -= data;
        if (count == 0) {
            return;
        }
        const auto length = static_cast<int64_t>(wordsDone_) + 1;
        const bool found = fileSize_ % length == 0 && *raw == sum_;
        ++wordsDone_;
        ++raw;
        --count;
        if (found) {
            StartBlocks(static_cast<int32_t>(length));
            return;
        }
        const uint32_t plain = raw[-1] ^ key_;
        if (out != nullptr) {
            *out = plain;
            if (pairs_ != nullptr) {
                pairs_->Find(out, 1);
            }
            ++out;
        }
        ++contentWords_;
        sum_ += plain;
    }
}

void TFileDecoder::DecodeBlocks(const uint32_t* raw, size_t count, uint32_t*& out) {
    const auto length = static_cast<size_t>(blockLength_);
    const size_t dataWords = length - 1;
    while (count > 0 && !checksumError_) {
        const size_t block = wordsDone_ / length;
        const size_t at = wordsDone_ % length;
        if (at == dataWords) {
            checksumError_ = *raw != sum_;
            ++wordsDone_;
            ++raw;
            --count;
            continue;
        }
        if (at == 0) {
            sum_ = 0;
            chain_ = 0; // the chain starts again in every block
        }
        const size_t n = std::min(dataWords - at, count);
        const bool chained = IsChainedBlock(key_, block);
        if (out == nullptr) {
            sum_ += chained ? SumChainedWords(raw, n, chain_) : SumXorWords(raw, n, key_);
        } else if (pairs_ == nullptr) {
            sum_ += chained ? DecodeChainedWords(raw, out, n, chain_)
                            : DecodeXorWords(raw, out, n, key_);
            out += n;
        } else if (chained) {
            sum_ += DecodeChainedWords(raw, out, n, chain_);
            pairs_->Find(out, n);
            out += n;
        } else {
            sum_ += pairs_->DecodeXorWords(raw, out, n, key_);
            out += n;
        }
        wordsDone_ += n;
        contentWords_ += n;
        raw += n;
        count -= n;
    }
}

TDecodeResult DecodeFile(uint32_t* words, int64_t fileSize, uint32_t& xorKey,
                         int32_t& blockLength) {
    TFileDecoder decoder(fileSize, xorKey, blockLength);
    decoder.Decode(words, decoder.WordsWanted(), words);
    xorKey = decoder.XorKey();
    blockLength = decoder.BlockLength();
    return {decoder.ContentWords() * 4, decoder.ChecksumError()};
}

} // namespace Pbdf

/*
 * Encodes words and whole files in the PBDF layout, for use as test input. EncodePbdf pads the
 * content, writes the file size into its first word and hands the words to EncodeWords, which cuts
 * them into blocks, sums each block and XORs or chains its words. RandomWords and PlainWords make
 * repeatable input, and PlainWords leaves room for the checksum words.
 */
#include "PbdfEncoder.h"

#include <random>
#include <stdexcept>
#include <utility>

namespace fixtures {

namespace {

// The chained scheme's four constants.
constexpr uint32_t C1 = 0x3AF70BC4;
constexpr uint32_t C2 = 0x07091971;
constexpr uint32_t C3 = 0x11E67319;
constexpr uint32_t C4 = 0x50A4A89D;

} // namespace

// mix depends on chain alone, and XOR and complement undo themselves, which is why the same step
// decodes. With chain 0, mix is 0 - C4 = 0xAF5B5763 and plain 0 gives 0x50A4A89C.
uint32_t ChainStep(uint32_t plain, uint32_t chain) {
    // The mixing word by bits 16-17 of the chain word.
    uint32_t mix = 0;
    switch ((chain >> 16) & 3u) {
    case 0:
        mix = chain - C4;
        break;
    case 1:
        mix = C1 - chain;
        break;
    case 2:
        mix = (chain + C2) * 2u;
        break;
    default:
        mix = (C3 - chain) * 2u;
        break;
    }
    // XOR, and a complement by bits 0-1: none, the low 16 bits, or all 32.
    switch (chain & 3u) {
    case 1:
        return plain ^ mix;
    case 3:
        return plain ^ mix ^ 0x0000FFFFu;
    default:
        return ~(plain ^ mix);
    }
}

Bytes EncodeWords(const std::vector<uint32_t>& plain, uint32_t key, uint32_t blockLength) {
    if (blockLength == 0) {
        Bytes out(plain.size() * 4);
        for (size_t i = 0; i < plain.size(); ++i) {
            Put32(out, 4 * i, plain[i] ^ key);
        }
        return out;
    }
    const size_t data = blockLength - 1;
    // data is tested for 0 first, as the modulo would divide by it.
    if (data == 0 || plain.size() % data != 0) {
        throw std::invalid_argument("EncodeWords: the plain words do not fill whole blocks");
    }
    const size_t blocks = plain.size() / data;
    Bytes out(blocks * blockLength * 4);
    size_t at = 0;
    for (size_t k = 0; k < blocks; ++k) {
        const bool chained = key == ChainedKey && k > 0;
        // Sum and chain start again in each block, so a block decodes without the one before. The
        // sum wraps at 32 bits.
        uint32_t sum = 0;
        uint32_t chain = 0;
        for (size_t j = 0; j < data; ++j) {
            const uint32_t p = plain[k * data + j];
            sum += p;
            if (chained) {
                // The stored word, not the plain one, feeds the next step.
                chain = ChainStep(p, chain);
                Put32(out, at, chain);
            } else {
                Put32(out, at, p ^ key);
            }
            at += 4;
        }
        Put32(out, at, sum); // the checksum, stored as it is
        at += 4;
    }
    return out;
}

std::vector<uint32_t> RandomWords(size_t count, uint32_t seed) {
    std::vector<uint32_t> words(count);
    // The standard fixes this generator's output, so a seed gives the same words on every system;
    // a distribution would not.
    std::mt19937 random(seed);
    for (uint32_t& word : words) {
        word = static_cast<uint32_t>(random());
    }
    return words;
}

std::vector<uint32_t> PlainWords(size_t blocks, uint32_t blockLength, uint32_t seed,
                                 uint32_t extraBytes) {
    std::vector<uint32_t> words = RandomWords(blocks * (blockLength - 1), seed);
    if (!words.empty()) {
        // Two blocks of 128 words give 1024, checksums included.
        words[0] = static_cast<uint32_t>(blocks * blockLength * 4 + extraBytes);
    }
    return words;
}

Bytes ContentBytes(const std::vector<uint32_t>& words) {
    Bytes out(words.size() * 4);
    for (size_t i = 0; i < words.size(); ++i) {
        Put32(out, 4 * i, words[i]);
    }
    return out;
}

PbdfFile EncodePbdf(Bytes content, uint32_t key, uint32_t blockLength) {
    if (blockLength == 1) {
        throw std::invalid_argument("EncodePbdf: a block of one word holds no data");
    }
    content.resize((content.size() + 3) / 4 * 4, 0);
    size_t fileSize = content.size();
    if (blockLength > 0) {
        const size_t blockBytes = size_t{blockLength - 1} * 4;
        // Blocks of 128 words hold 508 bytes of data: 1000 bytes of content grow to 1016, and the
        // file to 1024.
        content.resize((content.size() + blockBytes - 1) / blockBytes * blockBytes, 0);
        fileSize = content.size() / blockBytes * blockLength * 4;
    }
    if (content.empty()) {
        return {};
    }
    // Set before encoding, so that the first block's checksum covers it.
    Put32(content, 0, static_cast<uint32_t>(fileSize));
    std::vector<uint32_t> words(content.size() / 4);
    for (size_t i = 0; i < words.size(); ++i) {
        words[i] = GetWord(content, i);
    }
    return {EncodeWords(words, key, blockLength), std::move(content)};
}

} // namespace fixtures

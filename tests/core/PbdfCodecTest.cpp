// The decoders work through whole vectors (and the chained one through whole chunks) of words
// and then the rest: every count around those sizes must decode to the plain words and return
// their sum (the chained one leaving the chain at the last raw word, as the test-side
// step-by-step encoder says), in every build, and the sums alone must be the same.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

#include "pbdf/PbdfCodec.h"
#include "platform/CpuFeatures.h"
#include "support/PbdfEncoder.h"

TEST(PbdfCodec, ChainedWordsDecodeForEveryCountAroundTheChunkSize) {
    std::mt19937 random(5);
    for (const size_t count : {0, 1, 2, 63, 64, 65, 127, 128, 129, 200, 2303}) {
        SCOPED_TRACE(count);
        std::vector<uint32_t> plain(count);
        for (auto& word : plain) {
            word = static_cast<uint32_t>(random());
        }
        const uint32_t start = 0x12345678;
        std::vector<uint32_t> words;
        uint32_t c = start;
        for (const uint32_t p : plain) {
            c = fixtures::ChainStep(p, c);
            words.push_back(c);
        }
        const uint32_t lastRaw = c;
        uint32_t sumChain = start;
        EXPECT_EQ(Pbdf::SumChainedWords(words.data(), words.size(), sumChain),
                  std::accumulate(plain.begin(), plain.end(), uint32_t{0}));
        EXPECT_EQ(sumChain, lastRaw);

        using Decoder = uint32_t (*)(const uint32_t*, uint32_t*, size_t, uint32_t&);
        std::vector<std::pair<const char*, Decoder>> decoders = {
            {"chosen", Pbdf::DecodeChainedWords}, {"portable", Pbdf::DecodeChainedWordsPortable}};
        if (HaveAvx2()) {
            decoders.emplace_back("AVX2", Pbdf::DecodeChainedWordsAvx2);
        }
        if (HaveAvx512()) {
            decoders.emplace_back("AVX-512", Pbdf::DecodeChainedWordsAvx512);
        }
        for (const auto& [name, decode] : decoders) {
            // In place (the raw words overwritten), and from the raw words into another buffer.
            for (const bool inPlace : {true, false}) {
                std::vector<uint32_t> raw = words;
                std::vector<uint32_t> out(raw.size());
                std::vector<uint32_t>& decoded = inPlace ? raw : out;
                uint32_t chain = start;
                const uint32_t sum = decode(raw.data(), decoded.data(), raw.size(), chain);
                EXPECT_EQ(decoded, plain) << name << " in place " << inPlace;
                EXPECT_EQ(sum, std::accumulate(plain.begin(), plain.end(), uint32_t{0})) << name;
                EXPECT_EQ(chain, lastRaw) << name;
                if (!inPlace) {
                    EXPECT_EQ(raw, words) << name;
                }
            }
        }
    }
}

TEST(PbdfCodec, XorWordsDecodeForEveryCountAroundTheVectorWidths) {
    using Decoder = uint32_t (*)(const uint32_t*, uint32_t*, size_t, uint32_t);
    std::vector<std::pair<const char*, Decoder>> decoders = {
        {"chosen", Pbdf::DecodeXorWords}, {"portable", Pbdf::DecodeXorWordsPortable}};
    if (HaveAvx2()) {
        decoders.emplace_back("AVX2", Pbdf::DecodeXorWordsAvx2);
    }
    if (HaveAvx512()) {
        decoders.emplace_back("AVX-512", Pbdf::DecodeXorWordsAvx512);
    }
    const uint32_t key = 0x4B21;
    std::mt19937 random(9);
    for (const size_t count : {0, 1, 3, 4, 5, 8, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100}) {
        SCOPED_TRACE(count);
        std::vector<uint32_t> plain(count);
        for (auto& word : plain) {
            word = static_cast<uint32_t>(random());
        }
        const uint32_t plainSum = std::accumulate(plain.begin(), plain.end(), uint32_t{0});
        // One word before the raw words, as the loader packs data words over a checksum word.
        std::vector<uint32_t> raw(count + 1);
        for (size_t i = 0; i < count; ++i) {
            raw[i + 1] = plain[i] ^ key;
        }
        EXPECT_EQ(Pbdf::SumXorWords(raw.data() + 1, count, key), plainSum);
        for (const auto& [name, decode] : decoders) {
            // Into another buffer, in place, and one word before the raw words.
            for (const char* where : {"apart", "in place", "one word before"}) {
                std::vector<uint32_t> words = raw;
                std::vector<uint32_t> apart(count);
                uint32_t* out = where[0] == 'a'   ? apart.data()
                                : where[0] == 'i' ? words.data() + 1
                                                  : words.data();
                EXPECT_EQ(decode(words.data() + 1, out, count, key), plainSum) << name << where;
                EXPECT_TRUE(std::equal(plain.begin(), plain.end(), out)) << name << " " << where;
            }
        }
    }
}

// The loader hands the file to the decoder a chunk at a time: whatever the chunk size, and
// wherever a chunk ends (inside the detection, a block, a checksum), the decoded content, key,
// block length and checksum verdict are those of the file.
TEST(PbdfCodec, FileDecoderGivesTheSameResultForEveryChunkSize) {
    struct Case {
        const char* name;
        uint32_t key;
        uint32_t blockLength; // of the file; 0: unblocked
        size_t blocks;        // (words, when unblocked)
        uint32_t extraBytes;  // after the last whole block
        int32_t givenLength;  // on entry
        size_t damagedBlock;  // whose checksum is wrong; 0: none
    };
    const Case cases[] = {
        {"xor blocks, bytes after them", 0x4B21, 128, 5, 128, 0, 0},
        {"chained blocks", fixtures::ChainedKey, 256, 4, 0, 0, 0},
        {"unblocked", 0x4B21, 0, 1000, 0, 0, 0},
        {"later checksum damaged", fixtures::ChainedKey, 128, 6, 0, 0, 3},
        {"length given on entry", 0x1234, 384, 3, 8, 384, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> plain =
            c.blockLength == 0 ? fixtures::RandomWords(c.blocks, 3)
                               : fixtures::PlainWords(c.blocks, c.blockLength, 3, c.extraBytes);
        fixtures::Bytes file = fixtures::EncodeWords(plain, c.key, c.blockLength);
        if (c.blockLength == 0) {
            plain[0] = static_cast<uint32_t>(file.size());
            file = fixtures::EncodeWords(plain, c.key, 0);
        }
        file.resize(file.size() + c.extraBytes, 0xEE);
        size_t expectedWords = plain.size();
        if (c.damagedBlock != 0) {
            const size_t checksum = (c.damagedBlock + 1) * c.blockLength - 1;
            fixtures::Put32(file, 4 * checksum, fixtures::GetWord(file, checksum) + 1);
            expectedWords = (c.damagedBlock + 1) * (c.blockLength - 1);
        }
        const std::vector<uint32_t> raw = [&] {
            std::vector<uint32_t> words(file.size() / 4);
            for (size_t i = 0; i < words.size(); ++i) {
                words[i] = fixtures::GetWord(file, i);
            }
            return words;
        }();

        for (const size_t chunk : {size_t{1}, size_t{3}, size_t{127}, size_t{128}, size_t{129},
                                   size_t{1000}, raw.size()}) {
            SCOPED_TRACE(chunk);
            Pbdf::TFileDecoder decoder(static_cast<int64_t>(file.size()), 0, c.givenLength);
            std::vector<uint32_t> content(raw.size());
            size_t read = 0;
            while (const size_t n = std::min(decoder.WordsWanted(), chunk)) {
                ASSERT_LE(read + n, raw.size());
                decoder.Decode(raw.data() + read, n, content.data());
                read += n;
            }
            EXPECT_EQ(decoder.XorKey(), c.key);
            EXPECT_EQ(decoder.BlockLength(), static_cast<int32_t>(c.blockLength));
            EXPECT_EQ(decoder.ChecksumError(), c.damagedBlock != 0);
            ASSERT_EQ(decoder.ContentWords(), expectedWords);
            content.resize(expectedWords);
            EXPECT_TRUE(std::equal(content.begin(), content.end(), plain.begin()));
        }
    }
}

// Eight chained blocks encoded side by side give the words and checksums that encoding each
// block alone gives, for block lengths around the eight words moved into the lanes at a time.
TEST(PbdfCodec, ChainedBlocksSideBySideEncodeAsOneByOne) {
    if (!HaveAvx2()) {
        GTEST_SKIP() << "this processor has no AVX2";
    }
    for (const size_t dataWords : {0, 1, 7, 8, 9, 16, 127, 2303}) {
        SCOPED_TRACE(dataWords);
        const std::vector<uint32_t> plain = fixtures::RandomWords(8 * dataWords, 11);
        std::vector<uint32_t> alone(8 * (dataWords + 1));
        for (size_t j = 0; j < 8; ++j) {
            Pbdf::EncodeBlock(plain.data() + j * dataWords, dataWords, Pbdf::ChainedKey, 1,
                              alone.data() + j * (dataWords + 1));
        }
        std::vector<uint32_t> sideBySide(alone.size());
        Pbdf::EncodeChainedBlocks8Avx2(plain.data(), dataWords, sideBySide.data());
        EXPECT_EQ(sideBySide, alone);
    }
}

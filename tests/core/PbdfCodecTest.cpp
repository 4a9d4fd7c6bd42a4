// The chained decoder works through whole chunks of words and then the rest: every count
// around the chunk size must decode to the plain words, return their sum, and leave the chain
// at the last raw word, as the test-side step-by-step encoder says.

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <vector>

#include "core/PbdfTestFiles.h"
#include "pbdf/PbdfCodec.h"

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
            c = testfiles::ChainStep(p, c);
            words.push_back(c);
        }
        const uint32_t lastRaw = c;

        uint32_t chain = start;
        const uint32_t sum = Pbdf::DecodeChainedWords(words.data(), words.size(), chain);
        EXPECT_EQ(words, plain);
        EXPECT_EQ(sum, std::accumulate(plain.begin(), plain.end(), uint32_t{0}));
        EXPECT_EQ(chain, lastRaw);
    }
}

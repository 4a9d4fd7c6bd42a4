// The chained decoder works through whole chunks of words and then the rest: every count
// around the chunk size must decode to the plain words, return their sum, and leave the chain
// at the last raw word, as the test-side step-by-step encoder says; in both of its builds.

#include <gtest/gtest.h>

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

        using Decoder = uint32_t (*)(uint32_t*, size_t, uint32_t&);
        std::vector<std::pair<const char*, Decoder>> decoders = {
            {"chosen", Pbdf::DecodeChainedWords}, {"portable", Pbdf::DecodeChainedWordsPortable}};
        if (HaveAvx2()) {
            decoders.emplace_back("AVX2", Pbdf::DecodeChainedWordsAvx2);
        }
        for (const auto& [name, decode] : decoders) {
            std::vector<uint32_t> decoded = words;
            uint32_t chain = start;
            const uint32_t sum = decode(decoded.data(), decoded.size(), chain);
            EXPECT_EQ(decoded, plain) << name;
            EXPECT_EQ(sum, std::accumulate(plain.begin(), plain.end(), uint32_t{0})) << name;
            EXPECT_EQ(chain, lastRaw) << name;
        }
    }
}

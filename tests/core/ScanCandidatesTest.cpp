// The vector searches for marker candidates must give the byte-by-byte answer for every start
// and end, wherever a candidate falls against their 16, 32 and 64-byte rounds, and for every
// byte value (the AVX-512 search classifies bytes through a table).

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "textures/ScanCandidates.h"

namespace {

using Search = int32_t (*)(const uint8_t*, int32_t, int32_t);

// Random bytes with no candidate, then the pairs planted at the offsets.
std::vector<uint8_t> Content(size_t size, const std::vector<std::pair<size_t, std::string>>& pairs,
                             unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (auto& byte : bytes) {
        do {
            byte = static_cast<uint8_t>(random());
        } while (scancandidates::IsFirstByte(byte));
    }
    for (const auto& [at, pair] : pairs) {
        bytes[at] = static_cast<uint8_t>(pair[0]);
        bytes[at + 1] = static_cast<uint8_t>(pair[1]);
    }
    return bytes;
}

std::vector<std::pair<const char*, Search>> VectorSearches() {
    std::vector<std::pair<const char*, Search>> searches = {{"SSE2", scancandidates::NextSse2}};
    if (HaveAvx2()) {
        searches.emplace_back("AVX2", scancandidates::NextAvx2);
    }
    if (HaveAvx512()) {
        searches.emplace_back("AVX-512", scancandidates::NextAvx512);
    }
    return searches;
}

} // namespace

TEST(ScanCandidates, OnlyTheTwoByteFormsAreCandidates) {
    const std::pair<std::string, bool> cases[] = {
        {".t", true},  {".T", true},  {".b", true},  {".B", true},  {".k", true},
        {"st", true},  {"sB", true},  {"sk", true},  {"sK", true},  {"St", false},
        {".a", false}, {"s.", false}, {"ss", false}, {"..", false}, {"\x0et", false},
    };
    for (const auto& [pair, candidate] : cases) {
        EXPECT_EQ(scancandidates::IsCandidate(reinterpret_cast<const uint8_t*>(pair.data())),
                  candidate)
            << pair;
    }
}

TEST(ScanCandidates, VectorSearchesAgreeWithTheByteSearchAtEveryStartAndEnd) {
    // Candidates at round edges: first byte of a round, last byte of a round (its second byte
    // in the next round), and near ones that are not candidates ('.' followed by 'x').
    const auto content = Content(1024,
                                 {{0, ".t"},
                                  {15, "sb"},
                                  {31, ".K"},
                                  {63, "sk"},
                                  {64, ".x"},
                                  {127, ".B"},
                                  {128, "sT"},
                                  {200, ".x"},
                                  {255, "st"},
                                  {319, ".b"},
                                  {383, "s."},
                                  {900, ".k"}},
                                 7);
    const auto* data = content.data();
    for (const auto& [name, search] : VectorSearches()) {
        for (int32_t start = 0; start < 400; ++start) {
            for (const int32_t span : {0, 1, 63, 64, 65, 127, 128, 129, 600}) {
                const int32_t limit = std::min<int32_t>(start + span, 1023);
                ASSERT_EQ(search(data, start, limit),
                          scancandidates::NextScalar(data, start, limit))
                    << name << " from " << start << " to " << limit;
            }
        }
    }
}

TEST(ScanCandidates, RandomContentGivesTheSameCandidates) {
    std::mt19937 random(11);
    std::vector<uint8_t> content(1 << 16);
    for (auto& byte : content) {
        byte = static_cast<uint8_t>(random());
    }
    const auto limit = static_cast<int32_t>(content.size() - 1);
    for (const auto& [name, search] : VectorSearches()) {
        int32_t found = 0;
        for (int32_t o = 0; o < limit;) {
            const int32_t next = search(content.data(), o, limit);
            ASSERT_EQ(next, scancandidates::NextScalar(content.data(), o, limit)) << name;
            found += next < limit ? 1 : 0;
            o = next + 1;
        }
        EXPECT_GT(found, 5) << name; // random content holds a few
    }
}

TEST(ScanCandidates, EveryPairOfByteValuesIsJudgedAsTheByteSearchJudgesIt) {
    // Each pair inside a round and across the end of one; zero bytes around it are no part of
    // a candidate.
    std::vector<uint8_t> content(160, 0);
    for (const auto& [name, search] : VectorSearches()) {
        for (const int32_t at : {40, 63}) {
            for (int first = 0; first < 256; ++first) {
                for (int second = 0; second < 256; ++second) {
                    content[at] = static_cast<uint8_t>(first);
                    content[at + 1] = static_cast<uint8_t>(second);
                    ASSERT_EQ(search(content.data(), 0, 150),
                              scancandidates::NextScalar(content.data(), 0, 150))
                        << name << " bytes " << first << ", " << second << " at " << at;
                }
            }
            content[at] = 0;
            content[at + 1] = 0;
        }
    }
}

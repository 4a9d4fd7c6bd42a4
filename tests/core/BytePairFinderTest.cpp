// The marker candidates found while a file is decoded must be those a search of the decoded
// content finds, in every layout and wherever they fall against the finder's 64-byte steps, the
// loader's chunks and the blocks; and a scan given them must find the textures it finds alone.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "pbdf/BytePairFinder.h"
#include "pbdf/PodBdfStream.h"
#include "support/PbdfEncoder.h"
#include "support/TempFiles.h"
#include "support/TextureContent.h"
#include "textures/PodTextures.h"
#include "textures/ScanCandidates.h"

namespace {

struct Layout {
    const char* name;
    uint32_t key;
    uint32_t blockLength; // 0: unblocked
    bool lengthGiven;     // the loader is told the block length
};

const Layout kLayouts[] = {
    {"xor blocks", 0x4B21, 0x1000, false},
    {"chained blocks", fixtures::ChainedKey, 0x900, false},
    {"small blocks, length given", 0x1234, 128, true},
    {"unblocked", 0x4B21, 0, false},
};

// Loads the content, encoded in the layout, with the finder; returns the content as loaded.
std::vector<uint8_t> Load(const fixtures::TempDir& dir, const std::vector<uint8_t>& content,
                          const Layout& layout, TBytePairFinder& pairs) {
    const fixtures::PbdfFile file = fixtures::EncodePbdf(content, layout.key, layout.blockLength);
    const std::string name = dir.File("file.bin");
    fixtures::WriteFile(name, file.bytes);
    TPodBdfStream stream;
    stream.BlockLength = layout.lengthGiven ? static_cast<int32_t>(layout.blockLength) : 0;
    stream.LoadFromFile(name, &pairs);
    return {stream.Memory(), stream.Memory() + stream.Size()};
}

std::vector<int32_t> CandidatesOf(const std::vector<uint8_t>& content) {
    std::vector<int32_t> found;
    for (size_t o = 0; o + 1 < content.size(); ++o) {
        if (scancandidates::IsCandidate(content.data() + o)) {
            found.push_back(static_cast<int32_t>(o));
        }
    }
    return found;
}

// About 300 KiB of bytes from a few that make candidates, a candidate every few bytes: some
// fall across every step, chunk and block boundary.
std::vector<uint8_t> DenseCandidates() {
    const uint8_t alphabet[] = {'.', 's', 't', 'B', 'k', 'x', 0xAE, 0xF4};
    std::mt19937 random(3);
    std::vector<uint8_t> content(300000);
    for (uint8_t& byte : content) {
        byte = alphabet[random() % sizeof alphabet];
    }
    return content;
}

void ExpectSameTextures(const TPodTextures& found, const TPodTextures& expected) {
    ASSERT_EQ(found.size(), expected.size());
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].Width, expected[i].Width) << i;
        EXPECT_EQ(found[i].PalData, expected[i].PalData) << i;
        EXPECT_EQ(found[i].PixData, expected[i].PixData) << i;
        ASSERT_EQ(found[i].Rects.size(), expected[i].Rects.size()) << i;
        for (size_t k = 0; k < found[i].Rects.size(); ++k) {
            EXPECT_EQ(found[i].Rects[k].NameText(), expected[i].Rects[k].NameText());
            EXPECT_EQ(found[i].Rects[k].Right, expected[i].Rects[k].Right);
        }
    }
}

} // namespace

TEST(BytePairFinder, CandidatesFoundWhileDecodingAreThoseOfTheContent) {
    fixtures::TempDir dir;
    const std::vector<uint8_t> dense = DenseCandidates();
    for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(layout.name);
        TBytePairFinder pairs(scancandidates::CandidateByteClasses(), 1 << 20);
        const std::vector<uint8_t> content = Load(dir, dense, layout, pairs);
        ASSERT_GT(content.size(), 250000u);
        EXPECT_EQ(pairs.CompleteBelow(), static_cast<int64_t>(content.size()) - 1);
        EXPECT_EQ(pairs.Offsets(), CandidatesOf(content));
    }
}

TEST(BytePairFinder, AFullListSaysWhereItStopsAndTheNextLoadStartsAfresh) {
    fixtures::TempDir dir;
    TBytePairFinder pairs(scancandidates::CandidateByteClasses(), 1000);
    const std::vector<uint8_t> content = Load(dir, DenseCandidates(), kLayouts[0], pairs);
    const std::vector<int32_t> all = CandidatesOf(content);
    ASSERT_GT(all.size(), 1000u);
    EXPECT_EQ(pairs.Offsets(), std::vector<int32_t>(all.begin(), all.begin() + 1000));
    EXPECT_EQ(pairs.CompleteBelow(), all[1000]);

    // Another file through the same finder: its own candidates only.
    std::vector<uint8_t> few(20000, 0xEE);
    few[100] = '.';
    few[101] = 't';
    const std::vector<uint8_t> loaded = Load(dir, few, kLayouts[0], pairs);
    EXPECT_EQ(pairs.Offsets(), CandidatesOf(loaded));
    EXPECT_EQ(pairs.CompleteBelow(), static_cast<int64_t>(loaded.size()) - 1);
}

TEST(BytePairFinder, AScanGivenTheCandidatesFindsTheTexturesItFindsAlone) {
    // Directories one after the other, a little more than a block and a step apart each, so
    // that their markers fall on every side of the boundaries; between them bytes that make
    // candidates but no texture.
    fixtures::Content built;
    built.Word(0).Fill(40);
    for (int d = 0; d < 24; ++d) {
        built.Directory({fixtures::Named("road" + std::to_string(d) + ".tga"),
                         fixtures::Named("sky_" + std::to_string(d))});
        built.Fill(16380 + 64 * static_cast<size_t>(d) + static_cast<size_t>(d % 5), 0x5A);
        built.Text(".t.bsk").Fill(3);
    }
    built.Tail();
    fixtures::TempDir dir;
    for (const Layout& layout : kLayouts) {
        // A list with room for every candidate, and one that fills up part-way.
        for (const size_t capacity : {size_t{1} << 16, size_t{30}}) {
            SCOPED_TRACE(std::string(layout.name) + ", room for " + std::to_string(capacity));
            TBytePairFinder pairs(scancandidates::CandidateByteClasses(), capacity);
            const std::vector<uint8_t> content = Load(dir, built.Bytes(), layout, pairs);
            const auto size = static_cast<int32_t>(content.size());
            TPodTextures alone;
            ScanTextures(content.data(), size, 1, 4, alone);
            TPodTextures given;
            ScanTextures(content.data(), size, 1, 4, given, &pairs);
            ASSERT_EQ(alone.size(), 48u);
            ExpectSameTextures(given, alone);
        }
    }
}

// Loading PBDF files: key derivation, block-length detection, both word schemes, checksums,
// and the partly loaded state. Inputs come from the test-side encoder in support/PbdfEncoder.h.
#include <gtest/gtest.h>

#include <cstring>

#include "pbdf/PodBdfStream.h"
#include "platform/StreamErrors.h"
#include "support/PbdfEncoder.h"
#include "support/TempFiles.h"

using namespace fixtures;

namespace {
struct Loaded {
    std::vector<uint8_t> content;
    uint32_t key;
    int32_t blockLength;
};

Loaded Load(const TempDir& dir, const std::vector<uint8_t>& file, uint32_t key = 0,
            int32_t blockLength = 0) {
    const std::string name = dir.File("in.bl4");
    WriteFile(name, file);
    TPodBdfStream s;
    s.XorKey = key;
    s.BlockLength = blockLength;
    s.LoadFromFile(name);
    EXPECT_EQ(s.Position(), s.Size());
    EXPECT_EQ(s.Capacity(), (s.Size() + 4095) / 4096 * 4096);
    return {std::vector<uint8_t>(s.Memory(), s.Memory() + s.Size()), s.XorKey, s.BlockLength};
}
} // namespace

TEST(PbdfLoad, ShortFilesLoadEmptyWithoutError) {
    TempDir dir;
    for (size_t n = 0; n < 4; ++n) {
        const Loaded l = Load(dir, std::vector<uint8_t>(n, 0x55));
        EXPECT_TRUE(l.content.empty()) << n;
        EXPECT_EQ(l.key, 0u);
        EXPECT_EQ(l.blockLength, 0);
    }
}

TEST(PbdfLoad, FourByteFileIsOneWordHoldingItsSize) {
    TempDir dir;
    const Loaded l = Load(dir, {0x78, 0x56, 0x34, 0x12});
    EXPECT_EQ(l.key, 0x12345678u ^ 4u);
    EXPECT_EQ(l.blockLength, 0);
    EXPECT_EQ(l.content, ContentBytes({4}));
}

TEST(PbdfLoad, UnblockedFilesDecodeEveryWholeWord) {
    TempDir dir;
    // 100 words (under 512 bytes: never blocked) plus 3 trailing bytes that are dropped.
    std::vector<uint32_t> plain(100);
    for (uint32_t i = 0; i < plain.size(); ++i) {
        plain[i] = i * 0x01010101u;
    }
    plain[0] = 403;
    std::vector<uint8_t> file = EncodeWords(plain, 0xDEADBEEF, 0);
    file.insert(file.end(), {1, 2, 3});
    const Loaded l = Load(dir, file);
    EXPECT_EQ(l.key, 0xDEADBEEFu); // any 32-bit key is accepted
    EXPECT_EQ(l.blockLength, 0);
    EXPECT_EQ(l.content, ContentBytes(plain));
}

TEST(PbdfLoad, BlockedFilesDropChecksumsAndTrailingBytes) {
    struct Case {
        const char* what;
        uint32_t key;
        uint32_t length;
        size_t blocks;
        uint32_t extra; // bytes after the last whole block
    };
    const Case cases[] = {
        {"one block of 128", 0x4B21, 128, 1, 0},
        {"xor 0x1000", 0x4B21, 0x1000, 3, 0},
        {"xor with trailing bytes", 0x1D82, 0x800, 2, 2048}, // size stays divisible by 0x800
        {"chained 0x900", 0x7A64, 0x900, 4, 0},
        {"chained single block", 0x7A64, 0x900, 1, 0},
        {"chained 128", 0x7A64, 128, 5, 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::vector<uint32_t> plain = PlainWords(c.blocks, c.length, 11, c.extra);
        std::vector<uint8_t> file = EncodeWords(plain, c.key, c.length);
        file.insert(file.end(), c.extra, 0xEE);
        const Loaded l = Load(dir, file);
        EXPECT_EQ(l.key, c.key) << c.what;
        EXPECT_EQ(l.blockLength, static_cast<int32_t>(c.length)) << c.what;
        EXPECT_EQ(l.content.size(), c.blocks * (c.length - 1) * 4) << c.what;
        EXPECT_EQ(l.content, ContentBytes(plain)) << c.what;
    }
}

TEST(PbdfLoad, DivisibilityUsesTheWordCountNotTheByteLength) {
    // Three 4096-word blocks and 4096 more bytes: 53248 bytes, divisible by 4096 but not by
    // 16384. The length is still 0x1000 and the trailing bytes are ignored.
    TempDir dir;
    const std::vector<uint32_t> plain = PlainWords(3, 0x1000, 5, 4096);
    std::vector<uint8_t> file = EncodeWords(plain, 0x4B21, 0x1000);
    file.insert(file.end(), 4096, 0x42);
    const Loaded l = Load(dir, file);
    EXPECT_EQ(l.blockLength, 0x1000);
    EXPECT_EQ(l.content, ContentBytes(plain));
}

TEST(PbdfLoad, TheSmallestMatchingLengthWins) {
    // A file of 0x1000-word blocks whose first 128 words happen to close like a 128-word block
    // is detected as 128 (when the size is divisible by 128) and then fails on a later block.
    TempDir dir;
    std::vector<uint32_t> plain = PlainWords(1, 0x1000, 3);
    std::vector<uint8_t> file = EncodeWords(plain, 0x4B21, 0x1000);
    uint32_t sum = 0;
    for (size_t i = 0; i < 127; ++i) {
        sum += plain[i];
    }
    // Make plain word 127 encode to that sum: a checksum look-alike.
    plain[127] = sum ^ 0x4B21;
    file = EncodeWords(plain, 0x4B21, 0x1000);
    const std::string name = dir.File("a.bl4");
    WriteFile(name, file);
    TPodBdfStream s;
    EXPECT_THROW(s.LoadFromFile(name), EStreamError);
    EXPECT_EQ(s.BlockLength, 128);
}

TEST(PbdfLoad, DamagedFirstChecksumLoadsAsUnblocked) {
    TempDir dir;
    const std::vector<uint32_t> plain = PlainWords(2, 128, 9);
    std::vector<uint8_t> file = EncodeWords(plain, 0x4B21, 128);
    file[127 * 4] ^= 1; // the first block's checksum
    const Loaded l = Load(dir, file);
    EXPECT_EQ(l.blockLength, 0);
    EXPECT_EQ(l.content.size(), file.size());
    EXPECT_EQ(GetWord(l.content, 1), plain[1]);
    EXPECT_EQ(GetWord(l.content, 127), GetWord(file, 127) ^ 0x4B21u);
}

TEST(PbdfLoad, DamagedLaterChecksumFailsNamingTheFileAndKeepsThePartialContent) {
    for (uint32_t key : {0x4B21u, 0x7A64u}) {
        TempDir dir;
        const std::vector<uint32_t> plain = PlainWords(4, 128, 21);
        std::vector<uint8_t> file = EncodeWords(plain, key, 128);
        file[(2 * 128 + 5) * 4] ^= 0x10; // a data word of the third block
        const std::string name = dir.File("track one.bl4");
        WriteFile(name, file);
        TPodBdfStream s;
        try {
            s.LoadFromFile(name);
            FAIL() << "no error";
        } catch (const EStreamError& e) {
            EXPECT_EQ(std::string(e.what()), "Checksum error while loading file \"" + name + "\"");
        }
        EXPECT_EQ(s.XorKey, key);
        EXPECT_EQ(s.BlockLength, 128);
        ASSERT_EQ(s.Size(), 3 * 127 * 4);
        EXPECT_EQ(std::memcmp(s.Memory(), ContentBytes(plain).data(), 2 * 127 * 4), 0);
    }
}

TEST(PbdfLoad, KeyAndLengthGivenOnEntryAreUsed) {
    TempDir dir;
    const std::vector<uint32_t> plain = PlainWords(3, 0x900, 4);
    const std::vector<uint8_t> file = EncodeWords(plain, 0x7A64, 0x900);
    const Loaded given = Load(dir, file, 0x7A64, 0x900);
    EXPECT_EQ(given.content, ContentBytes(plain));
    // A positive length on entry checks the first block too.
    std::vector<uint8_t> damaged = file;
    damaged[0x8FF * 4] ^= 1;
    const std::string name = dir.File("d.bl8");
    WriteFile(name, damaged);
    TPodBdfStream s;
    s.BlockLength = 0x900;
    EXPECT_THROW(s.LoadFromFile(name), EStreamError);
    EXPECT_EQ(s.Size(), 0x8FF * 4);
}

TEST(PbdfLoad, MissingFileRaisesTheOpenErrorAndChangesNothing) {
    TempDir dir;
    TPodBdfStream s;
    s.WriteBuffer("keep", 4);
    const std::string name = dir.File("missing.bl4");
    try {
        s.LoadFromFile(name);
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        // The message as it stands; the system's reason and the file named beside it.
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + name);
        EXPECT_EQ(e.SystemError(), std::errc::no_such_file_or_directory);
        EXPECT_EQ(e.NamedFile(), name);
    }
    EXPECT_EQ(s.Size(), 4);
    try {
        s.LoadFromFile(dir.Path().string());
        FAIL() << "a folder loaded";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.SystemError(), std::errc::is_a_directory);
    }
}

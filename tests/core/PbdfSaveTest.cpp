// Writing PBDF files: the three layouts, checksums, the chained scheme's reach, round trips,
// and that a failing save never leaves a damaged file in place of the one it replaces.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <utility>

#include "pbdf/BackupSave.h"
#include "pbdf/PodBdfStream.h"
#include "platform/FileUtils.h"
#include "platform/StreamErrors.h"
#include "support/BuildTarget.h"
#include "support/FolderFaults.h"
#include "support/PbdfEncoder.h"
#include "support/TempFiles.h"

using namespace fixtures;

namespace {
// A file layout to save: its key and block length (0: unblocked) and how many blocks.
struct LayoutCase {
    const char* what;
    uint32_t key;
    int32_t length;
    size_t blocks;
};

void Fill(TPodBdfStream& s, const std::vector<uint8_t>& bytes, uint32_t key, int32_t length) {
    s.Reset();
    if (!bytes.empty()) {
        s.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    s.XorKey = key;
    s.BlockLength = length;
}

std::vector<uint8_t> Saved(const TempDir& dir, const TPodBdfStream& s) {
    const std::string name = dir.File("out.bin");
    s.SaveToFile(name);
    return ReadFile(name);
}
} // namespace

TEST(PbdfSave, LayoutsMatchTheIndependentEncoder) {
    const LayoutCase cases[] = {
        {"blocked xor", 0x4B21, 0x1000, 3},
        {"blocked chained", 0x7A64, 0x900, 3},
        {"chained single block", 0x7A64, 128, 1},
        // Chained blocks are encoded eight side by side: two groups of eight and two more.
        {"chained, more blocks than go side by side", 0x7A64, 128, 19},
        {"unblocked with key", 0x5B13, 0, 0},
    };
    TempDir dir;
    for (const LayoutCase& c : cases) {
        const std::vector<uint32_t> plain =
            c.length > 0 ? PlainWords(c.blocks, static_cast<uint32_t>(c.length), 17)
                         : std::vector<uint32_t>{24, 1, 2, 3, 0xFFFFFFFF, 5};
        TPodBdfStream s;
        Fill(s, ContentBytes(plain), c.key, c.length);
        EXPECT_EQ(Saved(dir, s), EncodeWords(plain, c.key, static_cast<uint32_t>(c.length)))
            << c.what;
    }
}

TEST(PbdfSave, ContentsOfSeveralWritesLoadBackWhole) {
    // The writer sends about 1 MiB of whole blocks per write: several writes with fewer blocks
    // in the last, a block larger than one write, unblocked words past one write. The encoding
    // rules are held to the independent encoder above; here the loader finds every block and
    // word back in its place (files of this size are too slow for the byte-wise encoder).
    const LayoutCase cases[] = {
        {"chained, 4 blocks a write, 2 in the last", 0x7A64, 0x10000, 6},
        {"xor, a block larger than a write", 0x4B21, 0x40080, 1},
        {"unblocked, past one write", 0x4B21, 0, 0},
    };
    TempDir dir;
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> plain =
            PlainWords(c.length > 0 ? c.blocks : 1, c.length > 0 ? c.length : 0x40080, 3);
        const size_t fileBytes =
            c.length > 0 ? c.blocks * static_cast<size_t>(c.length) * 4 : plain.size() * 4;
        plain[0] = static_cast<uint32_t>(fileBytes);
        TPodBdfStream s;
        s.WriteBuffer(plain.data(), static_cast<int32_t>(plain.size() * 4));
        s.XorKey = c.key;
        s.BlockLength = c.length;
        const std::string name = dir.File("large.bin");
        s.SaveToFile(name);
        EXPECT_EQ(std::filesystem::file_size(name), fileBytes);
        TPodBdfStream back;
        back.LoadFromFile(name);
        EXPECT_EQ(back.XorKey, c.key);
        EXPECT_EQ(back.BlockLength, c.length);
        ASSERT_EQ(back.Size(), s.Size());
        EXPECT_EQ(std::memcmp(back.Memory(), s.Memory(), plain.size() * 4), 0);
    }
}

TEST(PbdfSave, DropsIncompleteBlocksAndTrailingBytes) {
    TempDir dir;
    TPodBdfStream s;
    // Blocked: 2 whole blocks of 127 data words plus 100 bytes.
    std::vector<uint32_t> plain = PlainWords(2, 128, 1);
    std::vector<uint8_t> bytes = ContentBytes(plain);
    bytes.insert(bytes.end(), 100, 7);
    Fill(s, bytes, 0x4B21, 128);
    EXPECT_EQ(Saved(dir, s), EncodeWords(plain, 0x4B21, 128));
    // A content shorter than one block gives an empty file.
    Fill(s, std::vector<uint8_t>(500, 1), 0x4B21, 128);
    EXPECT_TRUE(Saved(dir, s).empty());
    // Unblocked with a key: 1 to 3 bytes after the last whole word are not written.
    Fill(s, {4, 0, 0, 0, 9}, 0x100, 0);
    EXPECT_EQ(Saved(dir, s), (std::vector<uint8_t>{4, 1, 0, 0}));
    // Raw: every byte as it is.
    Fill(s, {1, 2, 3, 4, 5}, 0, 0);
    EXPECT_EQ(Saved(dir, s), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    // Empty content: empty file in all three layouts.
    for (int32_t length : {0x1000, 0}) {
        for (uint32_t key : {0u, 0x4B21u}) {
            Fill(s, {}, key, length);
            EXPECT_TRUE(Saved(dir, s).empty());
        }
    }
    // A block of one word would hold no data: refused, nothing written.
    Fill(s, {1, 2, 3, 4}, 0x4B21, 1);
    EXPECT_THROW(s.SaveToFile(dir.File("one.bin")), EStreamError);
    EXPECT_FALSE(std::filesystem::exists(dir.File("one.bin")));
}

TEST(PbdfSave, ChecksumIsThePlainSumAndAllZeroBlocksSumToZero) {
    TempDir dir;
    TPodBdfStream s;
    std::vector<uint32_t> plain(2 * 127, 0);
    plain[127] = 0xFFFFFFFF;
    plain[128] = 2; // wraps to 1
    Fill(s, ContentBytes(plain), 0x7A64, 128);
    const std::vector<uint8_t> file = Saved(dir, s);
    EXPECT_EQ(GetWord(file, 127), 0u);
    EXPECT_EQ(GetWord(file, 255), 1u);
}

TEST(PbdfSave, AChangedWordReachesOnlyItsOwnBlock) {
    TempDir dir;
    for (uint32_t key : {0x4B21u, 0x7A64u}) {
        const std::vector<uint32_t> plain = PlainWords(3, 128, 2);
        TPodBdfStream s;
        Fill(s, ContentBytes(plain), key, 128);
        const std::vector<uint8_t> before = Saved(dir, s);
        std::vector<uint32_t> changed = plain;
        changed[127 + 10] ^= 0x00010000; // block 1, word 10
        Fill(s, ContentBytes(changed), key, 128);
        const std::vector<uint8_t> after = Saved(dir, s);
        ASSERT_EQ(before.size(), after.size());
        for (size_t w = 0; w < before.size() / 4; ++w) {
            const bool differs = GetWord(before, w) != GetWord(after, w);
            const size_t block = w / 128;
            if (block != 1) {
                EXPECT_FALSE(differs) << "word " << w;
            }
            if (w == 128 + 10 || w == 255) {
                EXPECT_TRUE(differs) << "word " << w;
            }
            if (key == 0x4B21 && block == 1 && w != 128 + 10 && w != 255) {
                EXPECT_FALSE(differs) << "word " << w;
            }
        }
    }
}

TEST(PbdfSave, LoadSaveLoadGivesTheSameFileAndContent) {
    TempDir dir;
    for (uint32_t key : {0x4B21u, 0x7A64u, 0x63D8u}) {
        const std::vector<uint32_t> plain = PlainWords(5, 0x600, key);
        const std::vector<uint8_t> file = EncodeWords(plain, key, 0x600);
        WriteFile(dir.File("a.bv8"), file);
        TPodBdfStream first;
        first.LoadFromFile(dir.File("a.bv8"));
        first.SaveToFile(dir.File("b.bv8"));
        EXPECT_EQ(ReadFile(dir.File("b.bv8")), file);
        TPodBdfStream second;
        second.LoadFromFile(dir.File("b.bv8"));
        EXPECT_EQ(second.XorKey, first.XorKey);
        EXPECT_EQ(second.BlockLength, first.BlockLength);
        ASSERT_EQ(second.Size(), first.Size());
        EXPECT_EQ(std::memcmp(second.Memory(), first.Memory(), static_cast<size_t>(first.Size())),
                  0);
    }
}

// Bytes after the last whole block of a blocked file (fewer than a block's bytes) are
// kept apart from the content and written back after the blocks: saved unchanged, the file is
// the file read. They belong to the file loaded: the next load or a Clear drops them.
TEST(PbdfSave, BytesAfterTheLastWholeBlockComeBack) {
    TempDir dir;
    for (const size_t extra : {size_t{2048}, size_t{6144}, size_t{1}}) {
        SCOPED_TRACE(extra);
        const std::vector<uint32_t> plain = PlainWords(3, 0x800, 5, static_cast<uint32_t>(extra));
        std::vector<uint8_t> file = EncodeWords(plain, 0x1D82, 0x800);
        for (size_t i = 0; i < extra; ++i) {
            file.push_back(static_cast<uint8_t>(i * 7 + 1));
        }
        WriteFile(dir.File("a.bbm"), file);
        TPodBdfStream s;
        s.LoadFromFile(dir.File("a.bbm"));
        // Loaded in blocks where the size divides by the block length counted in words.
        EXPECT_EQ(s.BlockLength, extra % 0x800 == 0 ? 0x800 : 0);
        EXPECT_EQ(s.TrailingBytes.size(), s.BlockLength > 0 ? extra : 0u);
        s.SaveToFile(dir.File("b.bbm"));
        if (s.BlockLength > 0) {
            EXPECT_EQ(ReadFile(dir.File("b.bbm")), file);
        }
        s.Clear();
        EXPECT_TRUE(s.TrailingBytes.empty());
    }
}

TEST(PbdfSave, AFailedSaveLeavesTheTargetAndNoTemporaryFile) {
    TempDir dir;
    const std::string target = dir.File("keep.bl4");
    WriteFile(target, {1, 2, 3});
    TPodBdfStream s;
    Fill(s, ContentBytes(PlainWords(1, 128)), 0x4B21, 128);
    // A folder of the target's name, and a missing folder, are refused the same way, each with
    // the system's reason.
    std::filesystem::create_directory(dir.File("adir"));
    const std::pair<std::string, std::errc> refused[] = {
        {dir.File("adir"), std::errc::is_a_directory},
        {dir.File("nowhere/x.bl4"), std::errc::no_such_file_or_directory},
    };
    for (const auto& [name, reason] : refused) {
        try {
            s.SaveToFile(name);
            ADD_FAILURE() << name << " saved";
        } catch (const EFCreateError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create file " + name);
            EXPECT_EQ(e.SystemError(), reason);
        }
    }
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 2u); // keep.bl4 and adir, no temporary file
    // A read-only folder, for root too (mode bits do not stop root, the immutable flag does).
    {
        ReadOnlyFolder readOnly(dir.Path());
        if (!readOnly.Active()) {
            GTEST_SKIP() << "cannot make a folder read-only for this user on this file system";
        }
        try {
            s.SaveToFile(target);
            ADD_FAILURE() << "saved into a read-only folder";
        } catch (const EFCreateError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create file " + target);
        }
    }
    EXPECT_EQ(FolderBytes(dir.Path()), (std::map<std::string, Bytes>{{"keep.bl4", {1, 2, 3}}}));
}

TEST(PbdfSave, ReplacingKeepsPermissionBits) {
    if (kBuiltForWindows) {
        GTEST_SKIP() << "POSIX permission bits; Windows files have none";
    }
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string target = dir.File("mode.bl4");
    WriteFile(target, {1});
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(target, mode);
    TPodBdfStream s;
    Fill(s, {1, 2, 3, 4}, 0, 0);
    s.SaveToFile(target);
    EXPECT_EQ(fs::status(target).permissions(), mode); // 0640
}

TEST(BackupSave, FirstSaveKeepsTheOldFileLaterSavesKeepTheBackup) {
    TempDir dir;
    const std::string name = dir.File("RACE.bl4");
    TPodBdfStream s;
    Fill(s, {1, 2, 3, 4}, 0, 0);
    // To a new name: no backup.
    SaveWithBackup(s, name);
    EXPECT_FALSE(std::filesystem::exists(name + ".bak"));
    EXPECT_EQ(ReadFile(name), (std::vector<uint8_t>{1, 2, 3, 4}));
    // Over it: the old file becomes the backup.
    Fill(s, {5, 6, 7, 8}, 0, 0);
    SaveWithBackup(s, name);
    EXPECT_EQ(ReadFile(name + ".bak"), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(ReadFile(name), (std::vector<uint8_t>{5, 6, 7, 8}));
    // Again: the backup keeps the oldest version.
    Fill(s, {9, 9, 9, 9}, 0, 0);
    SaveWithBackup(s, name);
    EXPECT_EQ(ReadFile(name + ".bak"), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(ReadFile(name), (std::vector<uint8_t>{9, 9, 9, 9}));
}

TEST(BackupSave, AFailedSaveLosesNothing) {
    TempDir dir;
    const std::string name = dir.File("RACE.bl4");
    WriteFile(name, {1, 2, 3});
    TPodBdfStream s;
    Fill(s, {1, 2, 3, 4}, 0x4B21, 1); // refused by the writer
    EXPECT_THROW(SaveWithBackup(s, name), EStreamError);
    EXPECT_EQ(ReadFile(name), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(std::filesystem::exists(name + ".bak"));
    // A folder in the backup's place: the save goes on without a backup.
    std::filesystem::create_directory(name + ".bak");
    Fill(s, {4, 3, 2, 1}, 0, 0);
    SaveWithBackup(s, name);
    EXPECT_EQ(ReadFile(name), (std::vector<uint8_t>{4, 3, 2, 1}));
    EXPECT_TRUE(std::filesystem::is_directory(name + ".bak"));
}

// Checking a PBDF file without keeping its content finds what a load finds, and fails where a
// load fails with the same message; a load replaces the content in the memory it already holds.
#include <gtest/gtest.h>

#include <optional>

#include "pbdf/PbdfFileCheck.h"
#include "pbdf/PodBdfStream.h"
#include "platform/StreamErrors.h"
#include "support/PbdfEncoder.h"
#include "support/TempFiles.h"

using namespace fixtures;

namespace {
// What a load of the file gives, or its error.
struct Outcome {
    uint32_t key = 0;
    int32_t blockLength = 0;
    int32_t size = 0;
    // Unset after a success, so comparing two outcomes tells success from failure as well as one
    // message from another.
    std::optional<std::string> error;
};

// The fields are copied after the catch, so a failed load still reports the key, length and
// partial size the stream was left with.
Outcome Loaded(const std::string& name) {
    TPodBdfStream s;
    Outcome o;
    try {
        s.LoadFromFile(name);
    } catch (const EStreamError& e) {
        o.error = e.what();
    }
    o.key = s.XorKey;
    o.blockLength = s.BlockLength;
    o.size = s.Size();
    return o;
}

// The findings exist only when the check returns: after an error the key, length and size stay 0,
// unlike those of a failed load.
Outcome Checked(const std::string& name) {
    Outcome o;
    try {
        const TPbdfFileCheck found = CheckPbdfFile(name);
        o.key = found.XorKey;
        o.blockLength = found.BlockLength;
        o.size = found.Size;
    } catch (const EStreamError& e) {
        o.error = e.what();
    }
    return o;
}

// Flips one bit in a copy, so the same encoded file serves several cases; `at` is a byte offset
// and must lie inside the file.
std::vector<uint8_t> Damaged(std::vector<uint8_t> bytes, size_t at) {
    bytes[at] ^= 0x10;
    return bytes;
}

std::vector<uint8_t> WithTail(std::vector<uint8_t> bytes, size_t count) {
    bytes.insert(bytes.end(), count, 0x77);
    return bytes;
}
} // namespace

TEST(PbdfFileCheck, FindsWhatALoadFinds) {
    TempDir dir;
    const std::vector<uint8_t> xorFile = EncodeWords(PlainWords(5, 0x800, 3), 0x1D82, 0x800);
    const std::vector<uint8_t> chained = EncodeWords(PlainWords(40, 0x900, 5), 0x7A64, 0x900);
    std::vector<uint32_t> words = RandomWords(3000, 8);
    // The key comes from the first word XOR the file size. The 3-byte tail added below makes that
    // size 12003, not 12000, so the key found is 0xDEADBEEC; only agreement between load and check
    // matters here.
    words[0] = 3000 * 4;
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        bool fails;
    };
    // Damage to word 0x7FF, the first block's checksum, stops the block length from being
    // detected, so the words load unblocked without error. Word 3 * 0x800 + 9 is data in the
    // fourth block: the length is settled by then, and the wrong sum is an error.
    const Case cases[] = {
        {"empty", {}, false},
        {"three bytes", {1, 2, 3}, false},
        {"one word", {0x78, 0x56, 0x34, 0x12}, false},
        {"unblocked, with a ragged end", WithTail(EncodeWords(words, 0xDEADBEEF, 0), 3), false},
        {"xor blocks", xorFile, false},
        {"xor blocks and bytes after the last", WithTail(xorFile, 0x800 * 2), false},
        {"chained blocks, longer than the check's buffer", chained, false},
        {"damaged first checksum: no blocks", Damaged(xorFile, 0x7FF * 4), false},
        {"damaged later block", Damaged(xorFile, (3 * 0x800 + 9) * 4), true},
        {"damaged last chained block", Damaged(chained, chained.size() - 40), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = dir.File("file one.bl4");
        // Both runs read the same path because the checksum message quotes the file name.
        WriteFile(name, c.file);
        const Outcome loaded = Loaded(name);
        const Outcome checked = Checked(name);
        // Pins the expected result itself, so a load and a check that are wrong in the same way
        // still fail the test.
        EXPECT_EQ(loaded.error.has_value(), c.fails);
        EXPECT_EQ(checked.error, loaded.error);
        if (!c.fails) {
            EXPECT_EQ(checked.key, loaded.key);
            EXPECT_EQ(checked.blockLength, loaded.blockLength);
            EXPECT_EQ(checked.size, loaded.size);
        }
    }
    const std::string missing = dir.File("missing.bl4");
    EXPECT_EQ(Checked(missing).error, "Cannot open file " + missing);
}

TEST(PbdfLoad, ALoadKeepsTheMemoryHeldWhenTheFileFits) {
    TempDir dir;
    const std::vector<uint32_t> large = PlainWords(64, 0x800, 1);
    const std::vector<uint32_t> small = PlainWords(2, 0x800, 2);
    WriteFile(dir.File("large.bl4"), EncodeWords(large, 0x4B21, 0x800));
    WriteFile(dir.File("small.bl4"), EncodeWords(small, 0x4B21, 0x800));
    TPodBdfStream s;
    s.LoadFromFile(dir.File("large.bl4"));
    const uint8_t* memory = s.Memory();
    // A key or length left from the first load would be used as given; zeros make the second load
    // detect its own.
    s.XorKey = 0;
    s.BlockLength = 0;
    s.LoadFromFile(dir.File("small.bl4"));
    EXPECT_EQ(s.Memory(), memory);
    EXPECT_EQ(std::vector<uint8_t>(s.Memory(), s.Memory() + s.Size()), ContentBytes(small));
    // Capacity follows the content, not the larger memory still held: 2 * 2047 * 4 = 16376 bytes
    // round up to 16384.
    EXPECT_EQ(s.Capacity(), (s.Size() + 4095) / 4096 * 4096);
    EXPECT_EQ(s.Position(), s.Size());
    // The content grows again within the memory held, and past it as ever.
    s.SetPosition(s.Size());
    // 16376 + 524032 = 540408 bytes, more than the 524288 the large file's content rounds up to,
    // so this write has to outgrow that memory.
    s.WriteBuffer(ContentBytes(large).data(), static_cast<int32_t>(large.size() * 4));
    EXPECT_EQ(s.Size(), static_cast<int32_t>((small.size() + large.size()) * 4));
    s.XorKey = 0;
    s.BlockLength = 0;
    s.LoadFromFile(dir.File("large.bl4"));
    EXPECT_EQ(std::vector<uint8_t>(s.Memory(), s.Memory() + s.Size()), ContentBytes(large));
    // An empty file leaves no memory behind.
    WriteFile(dir.File("empty.bl4"), {});
    s.LoadFromFile(dir.File("empty.bl4"));
    EXPECT_EQ(s.Memory(), nullptr);
    EXPECT_EQ(s.Capacity(), 0);
}

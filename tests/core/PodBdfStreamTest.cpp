// The content buffer of TPodBdfStream as a byte stream: growth rule and every edge of
// Read, Write, Seek and SetSize.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "pbdf/PodBdfStream.h"
#include "platform/MemoryStream.h"
#include "platform/StreamErrors.h"

TEST(PodBdfStreamBuffer, GrowsInStepsOf4096Bytes) {
    struct Case {
        int32_t bytes;
        int32_t capacity;
    };
    for (const Case& c : {Case{1, 4096}, Case{4096, 4096}, Case{4097, 8192}, Case{10000, 12288}}) {
        TPodBdfStream s;
        std::vector<uint8_t> data(static_cast<size_t>(c.bytes), 0xAB);
        EXPECT_EQ(s.Write(data.data(), c.bytes), c.bytes);
        EXPECT_EQ(s.Capacity(), c.capacity) << c.bytes;
        EXPECT_EQ(s.Size(), c.bytes);
        EXPECT_EQ(s.Position(), c.bytes);
    }
}

TEST(PodBdfStreamBuffer, NewAndClearedStreamsAreEmpty) {
    TPodBdfStream s;
    EXPECT_EQ(s.Memory(), nullptr);
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(s.Capacity(), 0);
    s.XorKey = 0x1234;
    s.BlockLength = 128;
    s.WriteBuffer("abcd", 4);
    s.Clear();
    EXPECT_EQ(s.Memory(), nullptr);
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(s.Position(), 0);
    EXPECT_EQ(s.XorKey, 0x1234u);
    EXPECT_EQ(s.BlockLength, 128);
    s.Reset();
    EXPECT_EQ(s.XorKey, 0u);
    EXPECT_EQ(s.BlockLength, 0);
}

TEST(PodBdfStreamBuffer, ReadAndWriteEdges) {
    TPodBdfStream s;
    char buf[8] = {};
    // Writing nothing at position 0 reports 0; negative counts and positions move nothing.
    EXPECT_EQ(s.Write("x", 0), 0);
    EXPECT_EQ(s.Write("x", -1), 0);
    s.WriteBuffer("abcdef", 6);
    s.Seek(-1, TStream::soFromBeginning);
    EXPECT_EQ(s.Read(buf, 1), 0);
    EXPECT_EQ(s.Write("z", 1), 0);
    // A read at or beyond Size moves nothing.
    s.Seek(6, TStream::soFromBeginning);
    EXPECT_EQ(s.Read(buf, 1), 0);
    s.Seek(100, TStream::soFromBeginning);
    EXPECT_EQ(s.Read(buf, 1), 0);
    // A read near the end is cut short.
    s.Seek(4, TStream::soFromBeginning);
    EXPECT_EQ(s.Read(buf, 8), 2);
    EXPECT_EQ(std::memcmp(buf, "ef", 2), 0);
    EXPECT_EQ(s.Position(), 6);
    // A write beyond Size extends it to that position plus the count.
    s.Seek(10, TStream::soFromBeginning);
    EXPECT_EQ(s.Write("gh", 2), 2);
    EXPECT_EQ(s.Size(), 12);
    EXPECT_EQ(std::memcmp(s.Memory() + 10, "gh", 2), 0);
}

TEST(PodBdfStreamBuffer, SeekOriginsAndSetSize) {
    TPodBdfStream s;
    s.WriteBuffer("0123456789", 10);
    EXPECT_EQ(s.Seek(3, TStream::soFromBeginning), 3);
    EXPECT_EQ(s.Seek(-5, TStream::soFromCurrent), -2); // nothing is clamped
    EXPECT_EQ(s.Seek(-4, TStream::soFromEnd), 6);
    EXPECT_EQ(s.Seek(99, 7), 6); // unknown origin leaves the position alone
    EXPECT_EQ(s.GetSize(), 10);
    EXPECT_EQ(s.GetPosition(), 6);
    s.SetSize(4);
    EXPECT_EQ(s.Position(), 4);
    EXPECT_EQ(s.Size(), 4);
    EXPECT_EQ(s.Capacity(), 4096);
    s.SetSize(5000);
    EXPECT_EQ(s.Capacity(), 8192);
    EXPECT_EQ(s.Position(), 4);
    s.SetSize(0);
    EXPECT_EQ(s.Capacity(), 0);
    EXPECT_EQ(s.Memory(), nullptr);
}

TEST(PodBdfStreamBuffer, SizesThatWouldWrapAreRefusedWithoutChange) {
    TPodBdfStream s;
    s.WriteBuffer("abcd", 4);
    s.Seek(std::numeric_limits<int32_t>::max() - 1, TStream::soFromBeginning);
    EXPECT_THROW(s.Write("abcd", 4), EOutOfMemory);
    EXPECT_THROW(s.SetSize(std::numeric_limits<int32_t>::max()), EOutOfMemory);
    EXPECT_EQ(s.Size(), 4);
    EXPECT_EQ(std::memcmp(s.Memory(), "abcd", 4), 0);
    s.Seek(std::numeric_limits<int32_t>::max(), TStream::soFromBeginning);
    EXPECT_EQ(s.Seek(10, TStream::soFromCurrent), std::numeric_limits<int32_t>::max());
}

TEST(PodBdfStreamBuffer, SaveToStreamWritesTheContentAndLeavesTheStream) {
    TPodBdfStream s;
    s.WriteBuffer("content!", 8);
    s.Seek(3, TStream::soFromBeginning);
    TMemoryStream m;
    m.WriteBuffer("xy", 2);
    s.SaveToStream(m);
    EXPECT_EQ(m.Size(), 10);
    EXPECT_EQ(std::memcmp(m.Memory() + 2, "content!", 8), 0);
    EXPECT_EQ(s.Position(), 3);
    TPodBdfStream empty;
    TMemoryStream n;
    empty.SaveToStream(n);
    EXPECT_EQ(n.Size(), 0);
}

// The buffer comes from the large-memory allocator, which keeps more memory than the capacity
// and moves the content when it grows past that or shrinks to less than half: the bytes survive
// every move, and the capacity keeps its 4096-byte rule.
TEST(PodBdfStreamBuffer, ContentSurvivesGrowingAndShrinkingAcrossMoves) {
    TPodBdfStream s;
    std::vector<uint8_t> piece(65536);
    std::vector<uint8_t> expected;
    for (int i = 0; i < 48; ++i) { // 3 MiB in 64 KiB writes: grows past the memory held
        for (size_t j = 0; j < piece.size(); ++j) {
            piece[j] = static_cast<uint8_t>(i * 7 + j * 13);
        }
        s.WriteBuffer(piece.data(), static_cast<int32_t>(piece.size()));
        expected.insert(expected.end(), piece.begin(), piece.end());
        ASSERT_EQ(s.Capacity(), s.Size());
        ASSERT_EQ(std::memcmp(s.Memory(), expected.data(), expected.size()), 0) << i;
    }
    s.SetSize(100000); // to well under half: moves to a smaller buffer
    EXPECT_EQ(s.Capacity(), 102400);
    EXPECT_EQ(std::memcmp(s.Memory(), expected.data(), 100000), 0);
    s.SetSize(5000000); // grows again
    EXPECT_EQ(s.Capacity(), 5001216);
    EXPECT_EQ(std::memcmp(s.Memory(), expected.data(), 100000), 0);
}

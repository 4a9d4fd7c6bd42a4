// The scratch memory stream: bytes that join the content without being written are zero (also
// after the content shrank, and across growth of its memory), and direct access to its bytes
// moves the position as Read and Write do, or is refused where they would move nothing whole.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/MemoryStream.h"
#include "platform/StreamErrors.h"
#include "support/StreamBytes.h"

using fixtures::Bytes;
using fixtures::BytesOf;

TEST(MemoryStream, BytesNeverWrittenReadAsZero) {
    TMemoryStream s;
    s.WriteBuffer("abcdef", 6);
    s.SetSize(2); // the dropped bytes must not come back
    s.SetSize(4);
    EXPECT_EQ(BytesOf(s), (Bytes{'a', 'b', 0, 0}));
    s.SetSize(1);
    s.SetPosition(5); // a write beyond the end: the gap is zero
    s.WriteBuffer("xy", 2);
    EXPECT_EQ(BytesOf(s), (Bytes{'a', 0, 0, 0, 0, 'x', 'y'}));
    // Growth in many small writes keeps every byte.
    Bytes expected = BytesOf(s);
    for (int i = 0; i < 5000; ++i) {
        const auto byte = static_cast<uint8_t>(i);
        s.WriteBuffer(&byte, 1);
        expected.push_back(byte);
    }
    EXPECT_EQ(BytesOf(s), expected);
    EXPECT_THROW(s.SetSize(-1), EOutOfMemory);
}

TEST(MemoryStream, DirectAccessMovesLikeReadAndWrite) {
    TMemoryStream s = fixtures::StreamOf(Bytes{1, 2, 3, 4});
    s.SetPosition(1);
    const uint8_t* read = s.ReadInPlace(3);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read[0], 2);
    EXPECT_EQ(s.GetPosition(), 4);
    // Fewer bytes than asked, or a negative position: refused, the position kept.
    s.SetPosition(2);
    EXPECT_EQ(s.ReadInPlace(3), nullptr);
    EXPECT_EQ(s.GetPosition(), 2);
    s.SetPosition(-1);
    EXPECT_EQ(s.ReadInPlace(1), nullptr);
    EXPECT_EQ(s.WriteInPlace(1), nullptr);

    // Room at the position: the content grows to take it, skipped bytes zero.
    s.SetPosition(6);
    uint8_t* room = s.WriteInPlace(2);
    ASSERT_NE(room, nullptr);
    std::memcpy(room, "zz", 2);
    EXPECT_EQ(s.GetPosition(), 8);
    EXPECT_EQ(BytesOf(s), (Bytes{1, 2, 3, 4, 0, 0, 'z', 'z'}));
}

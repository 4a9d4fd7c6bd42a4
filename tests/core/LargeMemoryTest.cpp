// Large buffers: zero-filled and usable to their last byte at every size, small ones from the
// heap and large ones in whole huge pages.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/LargeMemory.h"
#include "support/BuildTarget.h"

TEST(LargeMemory, BuffersAreZeroFilledAndUsableToTheEnd) {
    for (const size_t bytes :
         {size_t{0}, size_t{1}, size_t{4096}, size_t{1} << 20, (size_t{3} << 20) + 5}) {
        SCOPED_TRACE(bytes);
        TLargeBuffer buffer(bytes);
        ASSERT_NE(buffer.Data(), nullptr);
        EXPECT_EQ(buffer.Size(), bytes);
        for (size_t i = 0; i < bytes; i += 4093) {
            ASSERT_EQ(buffer.Data()[i], 0) << i;
        }
        if (bytes > 0) {
            EXPECT_EQ(buffer.Data()[bytes - 1], 0);
            std::memset(buffer.Data(), 0xA5, bytes);
        }
        // A large buffer starts on a huge-page boundary, or the kernel cannot map it in them.
        if (!fixtures::kBuiltForWindows && bytes >= (size_t{1} << 20)) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.Data()) % (size_t{2} << 20), 0u);
        }
    }
}

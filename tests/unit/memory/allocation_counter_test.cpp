// The counter the memory tests stand on: a bound it cannot see would pass
// whatever the code under test holds.

#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "tests/support/allocation_counter.h"

TEST(AllocationCounter, CountsAKnownAllocationAndItsRelease) {
    const std::size_t before = bytesHeld();
    void* block = ::operator new(4096);  // a call, not a new-expression: the compiler may not drop it
    EXPECT_EQ(bytesHeld(), before + 4096);
    ::operator delete(block);
    EXPECT_EQ(bytesHeld(), before);
}

TEST(AllocationCounter, PeakSeesWhatContainersHeld) {
    volatile std::size_t wanted = 100000;  // read at run time, so no allocation below can be folded away
    const std::size_t size = wanted;
    const std::size_t before = bytesHeld();
    resetPeakBytesHeld();
    {
        std::vector<char> bytes(size, 'x');
        std::string text(bytes.begin(), bytes.end());
        EXPECT_GE(bytesHeld(), before + 2 * size);
    }
    EXPECT_GE(peakBytesHeld(), before + 2 * size);
    EXPECT_EQ(bytesHeld(), before);
    resetPeakBytesHeld();
    EXPECT_EQ(peakBytesHeld(), before);
}

// The bounded queue input waits in: order kept across the wrap, a full ring
// refusing more, insertion in the middle.
#include "engine/ring_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::RingBuffer;

template <typename T, std::size_t N>
std::vector<T> Contents(const RingBuffer<T, N>& ring)
{
    std::vector<T> items;
    for (std::size_t i = 0; i < ring.size(); ++i) items.push_back(ring[i]);
    return items;
}

TEST(RingBufferTest, EmptyAndFullBoundsHold)
{
    RingBuffer<int, 3> ring;
    EXPECT_TRUE(ring.empty());
    EXPECT_FALSE(ring.full());
    EXPECT_TRUE(ring.push_back(1));
    EXPECT_TRUE(ring.push_back(2));
    EXPECT_TRUE(ring.push_back(3));
    EXPECT_TRUE(ring.full());
    // Full: the new item is refused, the old ones stay as they were.
    EXPECT_FALSE(ring.push_back(4));
    EXPECT_FALSE(ring.insert(0, 5));
    EXPECT_EQ(Contents(ring), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ring.pop_front(), 1);
    EXPECT_EQ(ring.pop_front(), 2);
    EXPECT_EQ(ring.pop_front(), 3);
    EXPECT_TRUE(ring.empty());
    ring.push_back(7);
    ring.clear();
    EXPECT_TRUE(ring.empty());
    EXPECT_TRUE(ring.push_back(8));
    EXPECT_EQ(ring.front(), 8);
}

// Many times round the ring, at every fill level: first in, first out.
TEST(RingBufferTest, OrderHoldsAcrossTheWrap)
{
    for (int level = 1; level <= 4; ++level) {
        RingBuffer<int, 4> ring;
        int next = 0, expected = 0;
        for (int i = 0; i < level; ++i) ASSERT_TRUE(ring.push_back(next++));
        for (int step = 0; step < 25; ++step) {
            ASSERT_EQ(ring.front(), expected) << "level " << level << ", step " << step;
            ASSERT_EQ(ring.pop_front(), expected++);
            ASSERT_TRUE(ring.push_back(next++));
            ASSERT_EQ(ring.back(), next - 1);
            ASSERT_EQ(ring.size(), std::size_t(level));
        }
    }
}

// Insertion where the ring wraps: the items after it move up one, in order.
TEST(RingBufferTest, InsertKeepsOrderWhereTheRingWraps)
{
    struct Case {
        int popped;  // items popped first, so that the ring's start moves
        std::size_t at;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {0, 0, {9, 0, 1, 2}}, {0, 3, {0, 1, 2, 9}}, {2, 1, {2, 9, 3, 4}},
        {3, 0, {9, 3, 4, 5}}, {3, 2, {3, 4, 9, 5}}, {4, 3, {4, 5, 6, 9}},
    };
    for (const Case& c : cases) {
        RingBuffer<int, 4> ring;
        int next = 0;
        for (int i = 0; i < 3; ++i) ring.push_back(next++);
        for (int i = 0; i < c.popped; ++i) {
            ring.pop_front();
            ring.push_back(next++);
        }
        EXPECT_TRUE(ring.insert(c.at, 9));
        EXPECT_EQ(Contents(ring), c.expected) << "popped " << c.popped << ", at " << c.at;
        EXPECT_FALSE(ring.insert(0, 10)) << "full after the insertion";
    }
    RingBuffer<int, 4> ring;
    ring.push_back(1);
    EXPECT_FALSE(ring.insert(2, 9)) << "past the end";
}

// Strings move in and out whole (what input events carry).
TEST(RingBufferTest, MovesItemsInAndOut)
{
    RingBuffer<std::string, 2> ring;
    const std::string long_text(100, 'x');
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(ring.push_back(long_text + std::to_string(round)));
        ASSERT_TRUE(ring.push_back("short"));
        EXPECT_EQ(ring.pop_front(), long_text + std::to_string(round));
        EXPECT_EQ(ring.pop_front(), "short");
    }
}

}  // namespace

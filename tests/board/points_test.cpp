// Points never take the score past the largest one: a line scored near the
// top holds it there instead of wrapping round to a negative score.
#include <gtest/gtest.h>

#include <limits>

#include "board/position.h"

namespace {

constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();

TEST(PointsTest, AddingStopsAtTheLargestScore)
{
    const struct {
        int32_t score, points, sum;
    } cases[] = {
        {0, 50, 50},
        {kLargest - 50, 50, kLargest},
        {kLargest - 9, 50, kLargest},
        {kLargest, 72, kLargest},
        {kLargest, 0, kLargest},
    };
    for (const auto& c : cases) EXPECT_EQ(AddPoints(c.score, c.points), c.sum) << c.score << " + " << c.points;
}

TEST(PointsTest, ALineNearTheTopScoresUpToTheLargestScore)
{
    Position p;
    ClearPosition(p, 10, 10);
    p.score = 2147483638;
    for (int column = 0; column < 5; ++column) p.At(column, 0).color = 1;
    const TurnReport report = ClearLines(p, 4, 0);
    EXPECT_EQ(report.ballsRemoved, 5);
    EXPECT_EQ(p.score, kLargest);
}

}  // namespace

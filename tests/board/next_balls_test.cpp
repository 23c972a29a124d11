// The preview of the next balls: off, the random draws keep their order
// (cell, then colour, ball by ball); on, the colours are drawn when a turn
// ends and the balls placed next take them, their cells drawn as they land.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "board/board.h"
#include "board/board_fixture.h"
#include "board/rules.h"
#include "toolkit/app.h"

namespace {

class NextBallsTest : public BoardFixture {
protected:
    void TearDown() override
    {
        showNextBalls = false;
        BoardFixture::TearDown();
    }
    std::vector<int> Colors() const
    {
        std::vector<int> out;
        for (const BoardCell& cell : board.cells) out.push_back(cell.color);
        return out;
    }
};

TEST_F(NextBallsTest, OffTheDrawsKeepTheirOrder)
{
    ASSERT_FALSE(showNextBalls) << "off by default";
    board.position.random.Seed(77);
    Hear(SpawnBalls());
    const std::vector<int> spawned = Colors();
    EXPECT_EQ(board.nextCount, 0) << "nothing drawn ahead while off";

    // The same draws made by hand: for each ball its cell, then its colour.
    ClearBoard();
    board.position.random.Seed(77);
    std::vector<int32_t> free;
    for (int32_t i = 0; i < 100; ++i) free.push_back(i);
    for (int i = 0; i < 3; ++i) {
        const int k = board.position.random.Int(0, static_cast<int>(free.size()) - 1);
        At(free[k] % 10, free[k] / 10).color = board.position.random.Int(1, kBallColors);
        free.erase(free.begin() + k);
    }
    EXPECT_EQ(Colors(), spawned);
}

TEST_F(NextBallsTest, OnTheShownColoursAreThoseThatArrive)
{
    showNextBalls = true;
    board.position.random.Seed(5);
    DrawNextColors();
    ASSERT_EQ(board.nextCount, 3);
    const std::vector<int> shown(board.nextColors, board.nextColors + 3);
    for (int c : shown) {
        EXPECT_GE(c, 1);
        EXPECT_LE(c, kBallColors);
    }
    DrawNextColors();
    EXPECT_EQ(std::vector<int>(board.nextColors, board.nextColors + 3), shown) << "colours waiting are not drawn again";

    for (int turn = 0; turn < 4; ++turn) {
        const std::vector<int> before = Colors();
        const std::vector<int> expected(board.nextColors, board.nextColors + 3);
        Hear(SpawnBalls());
        std::vector<int> arrived;
        const std::vector<int> after = Colors();
        for (std::size_t i = 0; i < after.size(); ++i)
            if (before[i] == 0 && after[i] != 0) arrived.push_back(static_cast<int>(i));
        ASSERT_EQ(arrived.size(), 3u) << "turn " << turn;
        // Balls land in the order they were shown; their cells follow the
        // draws, so compare as a multiset of colours.
        std::vector<int> colours;
        for (int i : arrived) colours.push_back(after[i]);
        std::vector<int> want = expected;
        std::sort(colours.begin(), colours.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(colours, want) << "turn " << turn;
        EXPECT_EQ(board.nextCount, 3) << "the turn's end draws the next three";
    }
}

TEST_F(NextBallsTest, ANewBoardAndTheSwitchDrawAFreshPreview)
{
    showNextBalls = true;
    CreateBoard(10, 10);
    EXPECT_EQ(board.nextCount, 3) << "a new game shows its next balls at once";
    AllocateBoard(10, 10);
    EXPECT_EQ(board.nextCount, 0) << "an old board's preview does not carry over";

    showNextBalls = false;
    DrawNextColors();
    EXPECT_EQ(board.nextCount, 0) << "off, nothing is drawn ahead";
}

}  // namespace

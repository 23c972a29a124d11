// The hint engine: always a legal move, a line taken when one is in reach,
// nothing suggested when nothing can move.
#include <gtest/gtest.h>

#include <random>

#include "board/hint.h"
#include "board/position.h"

namespace {

void Put(Position& p, int column, int row, int color, BallState state = BallState::Normal)
{
    p.At(column, row) = {color, state};
}

// A board in the middle of a game, as a player might meet it: some cells
// full, some balls vanishing, the preview on or off.
Position RandomPosition(std::mt19937& random)
{
    Position p;
    ClearPosition(p, 10, 10);
    const int fill = std::uniform_int_distribution<int>(1, 100)(random);
    for (PositionCell& cell : p.cells) {
        if (std::uniform_int_distribution<int>(1, 100)(random) > fill) continue;
        cell.color = std::uniform_int_distribution<int>(1, kBallColors)(random);
        if (random() % 15 == 0) cell.state = BallState::Remove;
    }
    if (random() % 2) {
        for (int32_t& c : p.nextColors) c = std::uniform_int_distribution<int>(1, kBallColors)(random);
        p.nextCount = kNewBallsPerTurn;
    }
    return p;
}

bool AnyLegalMove(const Position& p)
{
    for (int32_t i = 0; i < p.CellCount(); ++i) {
        if (!ReachableTargets(p, i).empty()) return true;
    }
    return false;
}

// The moved ball itself completes a line (not one of the new balls that a
// quiet move brings).
bool CompletesALine(const Position& p, const HintMove& m)
{
    Position copy = p;
    bool legal = false;
    const TurnReport report = PlayMove(copy, m.from, m.to, false, &legal);
    return legal && report.ballsRemoved > 0 && report.placedCount == 0;
}

TEST(HintTest, SuggestsOnlyLegalMoves)
{
    std::mt19937 random(11);
    HintEngine engine(5);
    for (int i = 0; i < 500; ++i) {
        const Position p = RandomPosition(random);
        const HintMove m = engine.Choose(p);
        if (!AnyLegalMove(p)) {
            EXPECT_FALSE(m.valid()) << "position " << i;
            continue;
        }
        ASSERT_TRUE(m.valid()) << "position " << i;
        EXPECT_TRUE(IsLegalMove(p, m.from, m.to)) << "position " << i << ": " << m.from << " -> " << m.to;
    }
}

// Seeded games played by the engine: every move it suggests along the way is
// legal, and whenever some move completes a line, its move does too.
TEST(HintTest, TakesALineWheneverOneMoveMakesOne)
{
    HintEngine engine(9);
    int linesOffered = 0;
    for (int32_t seed = 1; seed <= 4; ++seed) {
        Position p;
        NewBoard(p, 10, 10, seed, seed % 2 == 0);
        for (int move = 0; move < 150; ++move) {
            const HintMove m = engine.Choose(p);
            if (!m.valid()) break;
            ASSERT_TRUE(IsLegalMove(p, m.from, m.to)) << "seed " << seed << " move " << move;
            bool lineInReach = false;
            for (int32_t from = 0; from < p.CellCount() && !lineInReach; ++from) {
                for (int32_t to : ReachableTargets(p, from)) {
                    if (CompletesALine(p, {from, to})) {
                        lineInReach = true;
                        break;
                    }
                }
            }
            if (lineInReach) {
                ++linesOffered;
                EXPECT_TRUE(CompletesALine(p, m)) << "seed " << seed << " move " << move;
            }
            const TurnReport report = PlayMove(p, m.from, m.to, seed % 2 == 0);
            if (report.gameOver) break;
            SettleRemovals(p, seed % 2 == 0);
        }
    }
    EXPECT_GT(linesOffered, 20);
}

TEST(HintTest, FindsTheLineInEveryDirection)
{
    struct Case {
        const char* name;
        int dc, dr;             // direction of the four
        int gapColumn, gapRow;  // the cell that completes it
    };
    const Case cases[] = {
        {"across", 1, 0, 6, 2},
        {"down", 0, 1, 2, 6},
        {"diagonal", 1, 1, 6, 6},
        {"anti-diagonal", 1, -1, 6, 3},
    };
    for (const Case& c : cases) {
        Position p;
        ClearPosition(p, 10, 10);
        // Four blue balls from (2, 2) (or (2, 7) upward), the fifth far away.
        const int startRow = c.dr < 0 ? 7 : 2;
        for (int i = 0; i < 4; ++i) Put(p, 2 + i * c.dc, startRow + i * c.dr, 5);
        Put(p, 9, 9, 5);
        // Other colours scattered where they make nothing of their own.
        Put(p, 0, 9, 1);
        Put(p, 9, 0, 2);
        Put(p, 0, 0, 3);
        HintEngine engine(3);
        const HintMove m = engine.Choose(p);
        ASSERT_TRUE(m.valid()) << c.name;
        EXPECT_TRUE(CompletesALine(p, m)) << c.name << ": " << m.from << " -> " << m.to;
    }
}

TEST(HintTest, NothingToSuggest)
{
    Position full;
    ClearPosition(full, 10, 10);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) Put(full, c, r, (c + 3 * r) % 7 + 1);

    Position flying;
    NewBoard(flying, 10, 10, 4, false);
    int32_t ball = -1, target = -1;
    for (int32_t i = 0; i < flying.CellCount() && target < 0; ++i) {
        const auto targets = ReachableTargets(flying, i);
        if (!targets.empty()) {
            ball = i;
            target = targets.back();
        }
    }
    ASSERT_GE(target, 0);
    SelectBall(flying, ball);
    ASSERT_TRUE(SendSelected(flying, target).flightStarted);

    Position empty;
    ClearPosition(empty, 10, 10);

    HintEngine engine(1);
    EXPECT_FALSE(engine.Choose(full).valid());
    EXPECT_FALSE(engine.Choose(flying).valid());
    EXPECT_FALSE(engine.Choose(empty).valid());
}

}  // namespace

// The game as a value: its random numbers, copies, and the rules played on a
// position alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "board/position.h"
#include "engine/hge.h"
#include "toolkit/app.h"

namespace {

// ---------------------------------------------------------------- random numbers

TEST(GameRandomTest, DrawsWhatTheStandardTwisterDraws)
{
    // Each seed must give the standard generator's sequence, from the smallest useful seed to the
    // largest 32-bit value. A negative seed wraps modulo 2^32, so -7 becomes 4294967289 on both
    // sides.
    for (uint32_t seed : {1u, 5489u, 42u, 0xFFFFFFFFu, static_cast<uint32_t>(-7)}) {
        GameRandom ours;
        ours.Seed(seed);
        std::mt19937 theirs(seed);
        // The twister refills its 624 words at a time. 5000 draws use eight whole blocks (4992
        // words) and start a ninth, so the refill is compared as well as the seeding.
        for (int i = 0; i < 5000; ++i) ASSERT_EQ(ours.Next(), theirs()) << "seed " << seed << " draw " << i;
    }
    // A generator without a seed must match a default-constructed std::mt19937, and 700 draws
    // carry the comparison past the first refill at 624.
    GameRandom unseeded;
    std::mt19937 standard;
    for (int i = 0; i < 700; ++i) ASSERT_EQ(unseeded.Next(), standard()) << i;
}

// The game's draws moved from the engine to the position: the same seed and
// the same ranges must give the same numbers, rejections included.
TEST(GameRandomTest, RangesMatchTheEngineDraws)
{
    // The engine serves as the reference here. It is reached through the global pointer, which is
    // released and cleared at the end so that no later test finds a dead interface.
    hge = hgeCreate(HGE_VERSION);
    ASSERT_NE(hge, nullptr);
    struct Range {
        int min, max;
    };
    // Edge cases sit beside ordinary ranges: a single value, reversed bounds, a negative minimum,
    // and the full int range, whose 2^32 values do not fit a 32-bit width. The last range has 2^30
    // + 1 values, which do not divide 2^32: about a quarter of the raw words fall in the uneven
    // remainder.
    const Range ranges[] = {{0, 99}, {1, 7}, {0, 0}, {7, 1}, {-5, 5}, {0, 96}, {INT32_MIN, INT32_MAX}, {0, 1 << 30}};
    for (int seed : {3, 321, -12345}) {
        GameRandom ours;
        ours.Seed(static_cast<uint32_t>(seed));
        hge->Random_Seed(seed);
        for (int i = 0; i < 3000; ++i) {
            // Cycling the ranges over one generator also checks how many raw words each draw
            // consumes. One word too many or too few would shift the draws that follow, whatever
            // their range.
            const Range& r = ranges[i % (sizeof ranges / sizeof ranges[0])];
            ASSERT_EQ(ours.Int(r.min, r.max), hge->Random_Int(r.min, r.max))
                << "seed " << seed << " draw " << i << " in " << r.min << ".." << r.max;
        }
    }
    hge->Release();
    hge = nullptr;
}

TEST(GameRandomTest, StateBytesRestoreTheSameDraws)
{
    GameRandom random;
    random.Seed(2024);
    // 1000 draws end 376 words into the second block, so the saved bytes must hold the place
    // within the block as well as the words.
    for (int i = 0; i < 1000; ++i) random.Next();  // part way through a block
    const GameRandom::StateBytes saved = random.State();
    std::vector<uint32_t> first;
    // These draws run from number 1001 to 2500 and cross refills at 1248, 1872 and 2496, so a
    // wrong word anywhere in the restored block has room to show.
    for (int i = 0; i < 1500; ++i) first.push_back(random.Next());

    GameRandom other;  // a different state until restored
    ASSERT_TRUE(other.Restore(saved.data(), saved.size()));
    for (int i = 0; i < 1500; ++i) ASSERT_EQ(other.Next(), first[i]) << i;
    // Both have now drawn the same 1500 numbers since the saved point, so their inner states must
    // agree, not just their output.
    EXPECT_TRUE(other == random);

    GameRandom unseeded;
    // The seed is unknown here, so there are no fixed numbers to expect. A copy made through the
    // state bytes must still draw the same next number.
    unseeded.SeedUnpredictably();
    GameRandom copy;
    const auto bytes = unseeded.State();
    ASSERT_TRUE(copy.Restore(bytes.data(), bytes.size()));
    EXPECT_EQ(copy.Next(), unseeded.Next());
}

TEST(GameRandomTest, RefusesBytesThatAreNoState)
{
    GameRandom random;
    random.Seed(9);
    const GameRandom before = random;
    GameRandom::StateBytes bytes = random.State();

    EXPECT_FALSE(random.Restore(bytes.data(), bytes.size() - 1)) << "short";
    EXPECT_FALSE(random.Restore(nullptr, bytes.size())) << "no bytes";
    GameRandom::StateBytes badIndex = bytes;
    // The index takes the last four bytes, lowest byte first: 0x71 + 0x02 * 256 = 113 + 512 = 625,
    // beyond the 624 words of a block.
    badIndex[GameRandom::kStateBytes - 4] = 0x71;  // index 625
    badIndex[GameRandom::kStateBytes - 3] = 0x02;
    EXPECT_FALSE(random.Restore(badIndex.data(), badIndex.size())) << "index past the words";
    // A twister whose words are all zero yields nothing but zeros, so such a state has to be
    // refused even though its length is right.
    GameRandom::StateBytes zero{};
    EXPECT_FALSE(random.Restore(zero.data(), zero.size())) << "all zero";
    // The four refused restores ran on this one generator, so a single comparison covers them all.
    EXPECT_TRUE(random == before) << "a refused restore changes nothing";
}

// ---------------------------------------------------------------- fixtures

int32_t Cell(int column, int row) { return row * 10 + column; }

// The fixed seed makes any balls a test spawns land the same way on each run. The ten columns
// match the arithmetic in Cell.
Position Empty()
{
    Position p;
    ClearPosition(p, 10, 10);
    p.random.Seed(77);
    return p;
}

// Writes the cell directly, with no line check and no new balls, so a test can lay out a board
// that play would not leave standing.
void Put(Position& p, int column, int row, int color, BallState state = BallState::Normal)
{
    p.At(column, row) = {color, state};
}

// Every cell full, no two neighbours in any direction alike.
void FillWithoutLines(Position& p)
{
    // Going right changes the sum by 1, down by 3, down-right by 4 and down-left by 2. None is a
    // multiple of 7, so neighbours differ: (0, 0) is 1, (1, 0) is 2, (0, 1) is 4 and (1, 1) is 5.
    for (int r = 0; r < p.rows; ++r)
        for (int c = 0; c < p.columns; ++c) Put(p, c, r, (c + 3 * r) % 7 + 1);
}

// A seeded game played by a generator of the test's own: some legal move,
// or none when the game is over.
bool SomeMove(const Position& p, std::mt19937& choose, int32_t& from, int32_t& to)
{
    // Moves are gathered in cell order, so the pick depends only on the position and on choose,
    // and a seeded game can be replayed. Using a generator apart from p.random keeps the choice
    // from disturbing the draws of new balls.
    std::vector<std::pair<int32_t, int32_t>> moves;
    for (int32_t i = 0; i < p.CellCount(); ++i)
        for (int32_t t : ReachableTargets(p, i)) moves.emplace_back(i, t);
    // from and to keep their old values here, so callers must check the result before using them.
    if (moves.empty()) return false;
    const auto& m = moves[choose() % moves.size()];
    from = m.first;
    to = m.second;
    return true;
}

// ---------------------------------------------------------------- copies

TEST(PositionTest, MoveOnACopyLeavesTheOriginalAsItWas)
{
    Position original;
    NewBoard(original, 10, 10, 4321, true);
    const Position before = original;
    ASSERT_TRUE(before == original);

    Position copy = original;
    int32_t from = -1, to = -1;
    std::mt19937 choose(1);
    ASSERT_TRUE(SomeMove(copy, choose, from, to));
    bool legal = false;
    const TurnReport report = PlayMove(copy, from, to, true, &legal);
    ASSERT_TRUE(legal);
    // A legal move ends in one of two ways, and either will do: a line removes balls, or a quiet
    // move places new ones.
    EXPECT_GT(report.placedCount + report.ballsRemoved, 0);

    EXPECT_TRUE(original == before) << "the original is untouched";
    EXPECT_FALSE(copy == original);
    EXPECT_EQ(copy.cells[from].color, 0);
    EXPECT_EQ(original.cells[from].color, before.cells[from].color);
    EXPECT_EQ(original.cells[to].color, 0);
    // This holds even if the move completed a line, because vanishing balls keep their colour
    // until they are settled.
    EXPECT_NE(copy.cells[to].color, 0);
    EXPECT_FALSE(copy.random == original.random) << "the copy drew its new balls from its own generator";
    // The original draws exactly what the copy drew first.
    Position again = original;
    PlayMove(again, from, to, true);
    EXPECT_TRUE(again == copy);
}

TEST(PositionTest, NewBoardDrawsCellThenColourForThreeBalls)
{
    Position p;
    // An unusual score is set beforehand to show below that NewBoard leaves it alone.
    p.score = 55;
    const TurnReport report = NewBoard(p, 10, 10, 321, false);
    hge = hgeCreate(HGE_VERSION);
    ASSERT_NE(hge, nullptr);
    hge->Random_Seed(321);
    std::vector<int32_t> freeCells(100);
    for (int i = 0; i < 100; ++i) freeCells[i] = i;
    ASSERT_EQ(report.placedCount, 3);
    for (int i = 0; i < 3; ++i) {
        // The choice is among the cells still free, so the range shrinks from 0..99 to 0..98 and
        // then 0..97. Erasing the chosen entry keeps the rest in order, which the next index
        // relies on.
        const int k = hge->Random_Int(0, static_cast<int>(freeCells.size()) - 1);
        const int color = hge->Random_Int(1, 7);
        EXPECT_EQ(report.placed[i], freeCells[k]) << i;
        EXPECT_EQ(p.cells[freeCells[k]].color, color) << i;
        freeCells.erase(freeCells.begin() + k);
    }
    // One further draw on each side shows that the board used exactly the six draws made above. An
    // extra one would have shifted this number.
    EXPECT_EQ(p.random.Int(0, 1 << 30), hge->Random_Int(0, 1 << 30)) << "the game after the board draws on";
    hge->Release();
    hge = nullptr;
    EXPECT_EQ(p.score, 55) << "the score is the caller's";
    EXPECT_EQ(p.nextCount, 0) << "no preview asked for";

    Position same;
    NewBoard(same, 10, 10, 321, false);
    Position shown;
    NewBoard(shown, 10, 10, 321, true);
    // Only the cells are compared, since p has by now a score of 55 and one more draw behind it.
    EXPECT_EQ(same.cells, p.cells);
    EXPECT_EQ(shown.cells, p.cells) << "the preview is drawn after the balls";
    EXPECT_EQ(shown.nextCount, 3);
}

// ---------------------------------------------------------------- lines

struct LineCase {
    const char* name;
    // Balls already in place, as column and row. The landing ball is put down after them, and the
    // lines are looked for through its cell.
    std::vector<std::pair<int, int>> same;
    std::pair<int, int> landing;
    // removed counts line by line, so a ball shared by two lines counts twice.
    int lines, removed, score;
};

TEST(PositionTest, LinesThroughAStoneScoreTwiceTheSquareOfTheirLength)
{
    // Each line scores 2 * n * n: five balls give 50 and six give 72. The cross is two lines of
    // five, so it scores 50 + 50 = 100.
    const LineCase cases[] = {
        {"row of five", {{0, 4}, {1, 4}, {2, 4}, {3, 4}}, {4, 4}, 1, 5, 50},
        {"landing in the middle", {{2, 0}, {3, 0}, {5, 0}, {6, 0}}, {4, 0}, 1, 5, 50},
        {"six in a column", {{7, 1}, {7, 2}, {7, 3}, {7, 5}, {7, 6}}, {7, 4}, 1, 6, 72},
        {"diagonal", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {4, 4}, 1, 5, 50},
        {"anti-diagonal", {{9, 0}, {8, 1}, {7, 2}, {6, 3}}, {5, 4}, 1, 5, 50},
        {"a cross shares its middle",
         {{0, 5}, {1, 5}, {3, 5}, {4, 5}, {2, 3}, {2, 4}, {2, 6}, {2, 7}},
         {2, 5},
         2,
         10,
         100},
        {"four is no line", {{0, 9}, {1, 9}, {2, 9}}, {3, 9}, 0, 0, 0},
    };
    for (const LineCase& c : cases) {
        Position p = Empty();
        for (const auto& s : c.same) Put(p, s.first, s.second, 3);
        Put(p, c.landing.first, c.landing.second, 3);
        Put(p, 5, 9, 4);  // another colour stays
        const TurnReport r = ClearLines(p, c.landing.first, c.landing.second);
        EXPECT_EQ(r.lineCount, c.lines) << c.name;
        EXPECT_EQ(r.ballsRemoved, c.removed) << c.name;
        EXPECT_EQ(r.points, c.score) << c.name;
        EXPECT_EQ(p.score, c.score) << c.name;
        // Two lines cleared at once still make one sound.
        EXPECT_EQ(r.soundCount, c.lines > 0 ? 1 : 0) << c.name;
        int vanishing = 0;
        for (const PositionCell& cell : p.cells) vanishing += cell.state == BallState::Remove;
        // The cross reports ten balls removed but its middle cell is shared, so nine cells vanish.
        EXPECT_EQ(vanishing, c.lines == 2 ? c.removed - 1 : c.removed) << c.name;
        EXPECT_EQ(p.At(5, 9).state, BallState::Normal) << c.name;
        for (const PositionCell& cell : p.cells) {
            if (cell.state == BallState::Remove) {
                EXPECT_EQ(cell.color, 3) << c.name << ": colours stay while vanishing";
            }
        }
    }
}

TEST(PositionTest, LineMiddleIsHalfwayAlongTheLine)
{
    Position p = Empty();
    for (int c = 1; c <= 5; ++c) Put(p, c, 2, 6);
    // The line is found from its end at column 1, yet the middle is that of the whole line: (1 +
    // 5) / 2 = 3.
    const TurnReport r = ClearLines(p, 1, 2);
    ASSERT_EQ(r.lineCount, 1);
    EXPECT_EQ(r.lines[0].middleColumn, 3.0f);
    EXPECT_EQ(r.lines[0].middleRow, 2.0f);
    EXPECT_EQ(r.lines[0].color, 6);

    Position q = Empty();
    // With six balls the middle falls between two cells, (0 + 5) / 2 = 2.5, which is why the
    // middle is kept as a float. Halves are exact in binary, so plain equality works.
    for (int i = 0; i < 6; ++i) Put(q, i, i, 2);
    const TurnReport s = ClearLines(q, 0, 0);
    ASSERT_EQ(s.lineCount, 1);
    EXPECT_EQ(s.lines[0].middleColumn, 2.5f);
    EXPECT_EQ(s.lines[0].middleRow, 2.5f);
}

// ---------------------------------------------------------------- new balls and the end

TEST(PositionTest, LastFreeCellsFilledWithoutALineEndTheGame)
{
    // The counts lie on both sides of the three balls a turn brings: too few cells, just enough,
    // and one to spare.
    for (int freeCount : {1, 2, 3, 4}) {
        Position p = Empty();
        FillWithoutLines(p);
        // Steps of 13 free the cells (0, 0), (3, 1), (6, 2) and (9, 3), so no two of them touch.
        for (int i = 0; i < freeCount; ++i) p.cells[i * 13].color = 0;
        const TurnReport r = SpawnBalls(p, false);
        EXPECT_EQ(r.placedCount, std::min(freeCount, 3)) << freeCount;
        // The free cells lie apart and every neighbour differs: no new ball
        // makes a line.
        ASSERT_EQ(r.ballsRemoved, 0) << freeCount;
        // Filling the last free cell without a line ends the game. With four free, one cell
        // remains and the turn ends normally.
        const bool over = freeCount <= 3;
        EXPECT_EQ(r.gameOver, over) << freeCount;
        EXPECT_EQ(r.turnEnded, !over) << freeCount;
    }
}

TEST(PositionTest, PreviewColoursAreTheNewBallsAndAreDrawnAgain)
{
    Position p = Empty();
    DrawNextColors(p, true);
    ASSERT_EQ(p.nextCount, 3);
    // The colours are copied before the spawn, because the spawn uses them up and draws the next
    // three into the same array.
    const int32_t shown[3] = {p.nextColors[0], p.nextColors[1], p.nextColors[2]};
    const TurnReport r = SpawnBalls(p, true);
    ASSERT_EQ(r.placedCount, 3);
    // The order counts too: the first ball placed takes the first colour shown.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p.cells[r.placed[i]].color, shown[i]) << i;
    EXPECT_EQ(p.nextCount, 3) << "the next ones are drawn at once";

    // Switched off, colours are drawn ball by ball and none wait.
    Position q = Empty();
    SpawnBalls(q, false);
    EXPECT_EQ(q.nextCount, 0);
}

// ---------------------------------------------------------------- clicks and flights

TEST(PositionTest, ClickSelectsThenSendsAlongTurns)
{
    Position p = Empty();
    Put(p, 0, 0, 5);
    Put(p, 1, 0, 2);  // forces the ball down first
    TurnReport r = Click(p, 0, 0);
    EXPECT_EQ(r.selected, Cell(0, 0));
    EXPECT_EQ(p.At(0, 0).state, BallState::Select);
    ASSERT_EQ(r.soundCount, 1);
    EXPECT_EQ(r.sounds[0], RuleSound::Select);

    // Clicking a free cell while a ball is selected sends that ball. It leaves its cell at once
    // and belongs to the flight until it lands.
    r = Click(p, 3, 2);
    ASSERT_TRUE(r.flightStarted);
    EXPECT_EQ(r.sounds[0], RuleSound::Move);
    EXPECT_TRUE(p.inFlight);
    EXPECT_EQ(p.selected, -1);
    EXPECT_EQ(p.At(0, 0).color, 0) << "the ball left its cell";
    // Down one, then right to column 3, then down to row 2 (or right first
    // along row 1): whichever, the last turn is the target and every turn
    // lies in line with the one before.
    const std::vector<int32_t>& turns = p.flight.turns;
    ASSERT_FALSE(turns.empty());
    EXPECT_EQ(turns.back(), Cell(3, 2));
    int32_t at = Cell(0, 0);
    for (int32_t t : turns) {
        // The remainder by 10 is the column and the quotient the row, so each leg must keep one of
        // the two unchanged.
        EXPECT_TRUE(t % 10 == at % 10 || t / 10 == at / 10) << t;
        at = t;
    }
    EXPECT_EQ(turns.front(), Cell(0, 1)) << "the first leg goes down, round the blocker";

    // The ball lands once the last turn is reached.
    for (std::size_t i = 0; i + 1 < turns.size(); ++i) {
        // The loop stops one turn short, because the step that reaches the last turn also lands
        // the ball. With three turns, two steps keep it flying and the third lands it.
        const TurnReport step = AdvanceFlight(p, false);
        EXPECT_FALSE(step.turnEnded);
        EXPECT_TRUE(p.inFlight);
    }
    r = AdvanceFlight(p, false);
    EXPECT_FALSE(p.inFlight);
    EXPECT_EQ(p.At(3, 2).color, 5);
    EXPECT_EQ(r.placedCount, 3) << "no line: three new balls";
    EXPECT_TRUE(r.turnEnded);
}

TEST(PositionTest, UnreachableCellIsReportedAndKeepsTheSelection)
{
    Position p = Empty();
    // The two neighbours shut the corner ball in. Cell (1, 1) is free, but balls do not move
    // diagonally.
    Put(p, 0, 0, 1);
    Put(p, 1, 0, 2);
    Put(p, 0, 1, 2);
    Click(p, 0, 0);
    const TurnReport r = Click(p, 5, 5);
    EXPECT_FALSE(r.flightStarted);
    EXPECT_EQ(r.unreachable, Cell(5, 5));
    ASSERT_EQ(r.soundCount, 1);
    EXPECT_EQ(r.sounds[0], RuleSound::CannotMove);
    // The ball stays selected after the failed click, so another target can be tried without
    // picking it up again.
    EXPECT_EQ(p.selected, Cell(0, 0));
    EXPECT_TRUE(ReachableTargets(p, Cell(0, 0)).empty());
    EXPECT_FALSE(IsLegalMove(p, Cell(0, 0), Cell(5, 5)));
}

TEST(PositionTest, TurnsAreTheEndsOfStraightRuns)
{
    Position p = Empty();
    const std::vector<int32_t> path = {Cell(0, 0), Cell(1, 0), Cell(2, 0), Cell(2, 1), Cell(2, 2), Cell(3, 2)};
    // The start is left out and the target is kept: right to (2, 0), down to (2, 2), right to (3,
    // 2). A path of one cell has no leg and so gives no turns.
    EXPECT_EQ(TurnsOf(p, path), (std::vector<int32_t>{Cell(2, 0), Cell(2, 2), Cell(3, 2)}));
    EXPECT_EQ(TurnsOf(p, {Cell(4, 4), Cell(4, 3)}), (std::vector<int32_t>{Cell(4, 3)}));
    EXPECT_TRUE(TurnsOf(p, {Cell(4, 4)}).empty());
}

// ---------------------------------------------------------------- whole moves

TEST(PositionTest, IllegalMovesChangeNothing)
{
    Position p = Empty();
    Put(p, 0, 0, 1);
    Put(p, 2, 0, 2);
    // This ball still has its colour, so its state must be what rules it out as a mover.
    Put(p, 4, 0, 3, BallState::Remove);
    struct Case {
        const char* name;
        int32_t from, to;
    } const cases[] = {
        {"no ball", Cell(1, 1), Cell(5, 5)},        {"target taken", Cell(0, 0), Cell(2, 0)},
        {"vanishing ball", Cell(4, 0), Cell(5, 5)}, {"off the board", Cell(0, 0), 100},
        {"onto itself", Cell(0, 0), Cell(0, 0)},    {"from off the board", -1, Cell(5, 5)},
    };
    for (const Case& c : cases) {
        Position q = p;
        // Starting from true shows that PlayMove itself reports the refusal.
        bool legal = true;
        const TurnReport r = PlayMove(q, c.from, c.to, false, &legal);
        EXPECT_FALSE(legal) << c.name;
        EXPECT_FALSE(IsLegalMove(p, c.from, c.to)) << c.name;
        EXPECT_EQ(r.soundCount, 0) << c.name;
        EXPECT_TRUE(q == p) << c.name;
    }
    // During a flight nothing else moves.
    Position flying = p;
    // The two clicks start a flight that is not advanced, so the ball stays in the air. The ball
    // at (2, 0) has an open way down its column and is held back by the flight alone.
    Click(flying, 0, 0);
    Click(flying, 0, 5);
    ASSERT_TRUE(flying.inFlight);
    EXPECT_TRUE(ReachableTargets(flying, Cell(2, 0)).empty());
    EXPECT_FALSE(IsLegalMove(flying, Cell(2, 0), Cell(2, 5)));
}

// The cheap list of targets agrees with the flight's own path search.
TEST(PositionTest, ReachableTargetsAreTheCellsThePathSearchReaches)
{
    std::mt19937 choose(5);
    for (int game = 0; game < 40; ++game) {
        Position p;
        NewBoard(p, 10, 10, 1000 + game, false);
        int32_t from, to;
        // The varying number of moves leaves boards of different fullness. SomeMove runs before
        // the body, so from and to are set whenever they are used.
        for (int move = 0; move < 25 && SomeMove(p, choose, from, to); ++move) {
            PlayMove(p, from, to, false);
            // Vanishing balls still fill their cells and cannot move. Settling them first means
            // the coloured cells compared below hold balls that may move.
            SettleRemovals(p, false);
        }
        for (int32_t ball = 0; ball < p.CellCount(); ++ball) {
            if (p.cells[ball].color == 0) continue;
            const std::vector<int32_t> targets = ReachableTargets(p, ball);
            const std::set<int32_t> reachable(targets.begin(), targets.end());
            ASSERT_TRUE(std::is_sorted(targets.begin(), targets.end()));
            for (int32_t t = 0; t < p.CellCount(); ++t) {
                if (p.cells[t].color != 0) continue;
                std::vector<int32_t> path;
                // Three answers must agree for each free cell: the flight's path search, the
                // target list and the single-move check.
                ASSERT_EQ(FindPath(p, ball, t, path), reachable.count(t) == 1)
                    << "game " << game << " ball " << ball << " target " << t;
                ASSERT_EQ(IsLegalMove(p, ball, t), reachable.count(t) == 1);
            }
        }
    }
}

// A whole move ends where a click on the ball, a click on the target and the
// flight's turns one by one end.
TEST(PositionTest, WholeMoveMatchesClicksAndFlight)
{
    std::mt19937 choose(11);
    for (int game = 0; game < 30; ++game) {
        // Odd games show the preview and even ones do not, so both orders of drawing colours are
        // played.
        const bool showNext = game % 2 == 1;
        Position whole;
        NewBoard(whole, 10, 10, 500 + game, showNext);
        // The copy takes over the generator's state, so both games draw the same new balls as long
        // as their moves agree.
        Position clicked = whole;
        int32_t from, to;
        int moves = 0;
        while (SomeMove(whole, choose, from, to)) {
            const TurnReport a = PlayMove(whole, from, to, showNext);
            // The reports of the two clicks and of each flight step are added up, so their points
            // and sounds can be set against the single report of the whole move.
            TurnReport b = Click(clicked, from % 10, from / 10);
            b += Click(clicked, to % 10, to / 10);
            // The limit keeps a flight that fails to land from hanging the test; the comparison
            // below would then fail instead.
            for (int turn = 0; clicked.inFlight && turn < 200; ++turn) b += AdvanceFlight(clicked, showNext);
            // Compared before settling, so the balls marked as vanishing must match as well.
            ASSERT_TRUE(whole == clicked) << "game " << game << " move " << moves;
            ASSERT_EQ(a.points, b.points);
            ASSERT_EQ(a.gameOver, b.gameOver);
            ASSERT_EQ(a.soundCount, b.soundCount);
            SettleRemovals(whole, showNext);
            SettleRemovals(clicked, showNext);
            if (a.gameOver) break;
            ++moves;
        }
        // A game that stopped at once would compare almost nothing, so a minimum length is
        // required.
        EXPECT_GT(moves, 5) << game;
    }
}

TEST(PositionTest, SettlingAnEmptiedBoardRefillsIt)
{
    Position p = Empty();
    for (int c = 0; c < 4; ++c) Put(p, c, 0, 4);
    Put(p, 5, 5, 4);
    // The ball is already selected when the move is played, which PlayMove must accept as it does
    // a ball at rest.
    Click(p, 5, 5);
    const TurnReport move = PlayMove(p, Cell(5, 5), Cell(4, 0), false);
    ASSERT_EQ(move.ballsRemoved, 5);
    EXPECT_EQ(move.placedCount, 0) << "a line clears: no new balls";
    EXPECT_FALSE(IsBoardEmpty(p)) << "vanishing balls are still there";
    // Settling takes away the five vanishing balls, which leaves the board empty, and an empty
    // board gets three new balls at once so that play can go on.
    const TurnReport settle = SettleRemovals(p, false);
    EXPECT_EQ(settle.placedCount, 3);
    int balls = 0;
    for (const PositionCell& cell : p.cells) balls += cell.color != 0;
    EXPECT_EQ(balls, 3);
}

}  // namespace

// The rules of a turn: clicks, the flight, landing, lines and new balls.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "audio/sound_bank.h"
#include "board/board.h"
#include "board/board_fixture.h"
#include "board/game_phase.h"
#include "board/rules.h"
#include "screens/game_screen.h"
#include "toolkit/app.h"

namespace {

using RulesTest = BoardFixture;
using Cells = std::vector<std::pair<int, int>>;

// Colour and state of each cell in board order. Animations, the selection and the score are not
// captured, so a test that cares about those has to check them separately.
std::vector<std::pair<int, int>> Snapshot()
{
    std::vector<std::pair<int, int>> out;
    for (const BoardCell& cell : board.cells) out.emplace_back(cell.color, static_cast<int>(cell.state));
    return out;
}

// ---------------------------------------------------------------- lines

struct LineCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    std::string name;
    Cells same;       // balls of the landing colour
    Cells vanishing;  // balls of that colour already vanishing
    Cells other;      // balls of another colour
    std::pair<int, int> landing;
    int removed;  // balls marked as vanishing, the landing ball included
    // Each line of n balls earns 2 * n * n: 50 for five, 72 for six, 162 for nine. Crossing lines
    // are scored separately, so two fives sharing a ball give 100 although only 9 balls go.
    int score;
};

// Lets gtest print a failing case by its name instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& os, const LineCase& c) { return os << c.name; }

class LineTest : public BoardFixture, public ::testing::WithParamInterface<LineCase> {};

// Cells are (column, row) pairs, and both ends are included. The skipped column leaves a hole for
// the landing ball: Row(5, 3, 7, 5) gives columns 3, 4, 6 and 7 of row 5.
Cells Row(int row, int from, int to, int skip = -1)
{
    Cells out;
    for (int c = from; c <= to; ++c) {
        if (c != skip) out.emplace_back(c, row);
    }
    return out;
}

// Like Row, but the fixed column comes first and skip names a row.
Cells Column(int column, int from, int to, int skip = -1)
{
    Cells out;
    for (int r = from; r <= to; ++r) {
        if (r != skip) out.emplace_back(column, r);
    }
    return out;
}

// Takes the first list by value, so the caller's list is untouched. Duplicates are kept, which is
// why the crosses leave out the shared cell and let the landing ball fill it.
Cells Join(Cells a, const Cells& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Sets the landing ball down directly and calls ClearLines on its cell, so no flight or new balls
// are involved and the score comes from the lines alone.
TEST_P(LineTest, RemovesAndScores)
{
    const LineCase& tc = GetParam();
    const int color = 3;
    for (const auto& [c, r] : tc.same) Put(c, r, color);
    for (const auto& [c, r] : tc.vanishing) Put(c, r, color, BallState::Remove);
    for (const auto& [c, r] : tc.other) Put(c, r, 5);
    Put(tc.landing.first, tc.landing.second, color);
    // Counted after the landing ball is in place, since clearing only marks balls and must leave
    // this number unchanged.
    const int ballsBefore = BallCount();

    const TurnReport report = Hear(ClearLines(tc.landing.first, tc.landing.second));
    EXPECT_EQ(report.ballsRemoved > 0, tc.removed > 0);
    EXPECT_EQ(board.score, tc.score);
    EXPECT_EQ(report.points, tc.score) << "the points scored are reported";
    // One sound for the whole removal, even when two lines go at once.
    EXPECT_EQ(Played(removeSound), tc.removed > 0 ? 1 : 0);
    EXPECT_EQ(BallCount(), ballsBefore) << "colours stay until the animation ends";

    int removed = 0;
    for (const BoardCell& cell : board.cells) {
        if (cell.state != BallState::Remove) continue;
        ++removed;
        EXPECT_EQ(cell.color, color);
        EXPECT_EQ(cell.animation, Anim(color, BallState::Remove));
    }
    // A completed line takes in balls that were already vanishing: in VanishingBallsCount two
    // normal, two vanishing and the landing ball make 5. Without a line, only the balls put down
    // as vanishing may be in that state.
    EXPECT_EQ(removed, tc.removed ? tc.removed : static_cast<int>(tc.vanishing.size()));
    if (tc.removed) {
        EXPECT_TRUE(Anim(color, BallState::Remove)->isPlaying());
    }
    for (const auto& [c, r] : tc.other) EXPECT_EQ(At(c, r).state, BallState::Normal);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, LineTest,
    ::testing::Values(
        LineCase{"FourStay", Row(5, 2, 4), {}, {}, {5, 5}, 0, 0},
        LineCase{"FiveHorizontal", Row(5, 3, 7, 5), {}, {}, {5, 5}, 5, 50},
        LineCase{"SixVertical", Column(5, 0, 4), {}, {}, {5, 5}, 6, 72},
        LineCase{"NineDiagonal",
                 {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {5, 5}, {6, 6}, {7, 7}, {8, 8}}, {}, {}, {4, 4}, 9, 162},
        LineCase{"FiveAntiDiagonal", {{1, 8}, {2, 7}, {4, 5}, {5, 4}}, {}, {}, {3, 6}, 5, 50},
        LineCase{"FiveAtTheEdge", Row(0, 0, 3), {}, {}, {4, 0}, 5, 50},
        LineCase{"CrossOfFiveAndFive", Join(Row(5, 1, 4), Column(5, 1, 4)), {}, {}, {5, 5}, 9, 100},
        LineCase{"CrossThroughTheMiddle", Join(Row(5, 3, 7, 5), Column(5, 3, 7, 5)), {}, {}, {5, 5}, 9,
                 100},
        LineCase{"VanishingBallsCount", Row(5, 6, 7), Row(5, 3, 4), {}, {5, 5}, 5, 50},
        LineCase{"OtherColourBreaksTheLine", Join(Row(5, 3, 4), Row(5, 7, 8)), {}, {{6, 5}}, {5, 5}, 0,
                 0},
        LineCase{"BallsAroundButNoLine", {{4, 4}, {6, 6}, {4, 6}, {6, 4}, {5, 4}, {5, 6}, {4, 5}, {6, 5}},
                 {}, {}, {5, 5}, 0, 0}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });
// clang-format on

TEST_F(RulesTest, EmptyCellMakesNoLine)
{
    for (const auto& [c, r] : Row(5, 0, 3)) Put(c, r, 1);
    EXPECT_FALSE(Hear(ClearLines(5, 5)).ballsRemoved > 0) << "an empty cell is not a colour";
    // A column off the board has to give an empty report as well.
    EXPECT_FALSE(Hear(ClearLines(-1, 5)).ballsRemoved > 0);
    EXPECT_EQ(board.score, 0);
    EXPECT_TRUE(sounds.empty());
}

// ---------------------------------------------------------------- clicks

TEST_F(RulesTest, ClickingBallsMovesTheSelection)
{
    BoardCell& first = Put(1, 1, 2);
    // Starts highlighted, as under the mouse, which must not keep the click from selecting it.
    BoardCell& second = Put(6, 3, 4, BallState::Hit);

    Hear(BoardClick(first.x, first.y));
    EXPECT_EQ(board.selectedCell, &first);
    EXPECT_EQ(first.state, BallState::Select);
    EXPECT_EQ(first.animation, Anim(2, BallState::Select));
    EXPECT_TRUE(Anim(2, BallState::Select)->isPlaying()) << "selection restarts its animation";
    EXPECT_EQ(Played(selectSound), 1);

    // Cells are 45 pixels wide and 44 high, so they reach 22.5 and 22 pixels from the centre.
    // Offsets of 20 and 21 are still inside.
    Hear(BoardClick(second.x - 20, second.y + 21));  // anywhere in the cell
    EXPECT_EQ(board.selectedCell, &second);
    EXPECT_EQ(second.state, BallState::Select);
    EXPECT_EQ(first.state, BallState::Normal);
    EXPECT_EQ(first.animation, Anim(2, BallState::Normal));
    EXPECT_FALSE(Anim(2, BallState::Normal)->isPlaying()) << "the old selection is not restarted";
    EXPECT_EQ(Played(selectSound), 2);

    // The selected ball again: only the sound.
    const auto before = Snapshot();
    Hear(BoardClick(second.x, second.y));
    EXPECT_EQ(board.selectedCell, &second);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Played(selectSound), 3);
    // Three clicks, three sounds in total: no other sound was mixed in.
    EXPECT_EQ(sounds.size(), 3u);
}

TEST_F(RulesTest, ClickingAVanishingBallOnlySounds)
{
    // Putting a ball down as selected also makes it the board's selection, which the later tests
    // use to skip the first click.
    BoardCell& selected = Put(1, 1, 2, BallState::Select);
    BoardCell& vanishing = Put(3, 3, 2, BallState::Remove);
    const auto before = Snapshot();
    Hear(BoardClick(vanishing.x, vanishing.y));
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(board.selectedCell, &selected);
    EXPECT_EQ(Played(selectSound), 1);
    EXPECT_EQ(sounds.size(), 1u);
}

TEST_F(RulesTest, ClicksThatDoNothing)
{
    Put(4, 4, 1);
    const auto before = Snapshot();
    // With the first centre at (77.5, 95), the ten columns span x from 55 to 505 and the ten rows
    // span y from 73 to 513. The last four points lie outside on one side each.
    const std::pair<float, float> points[] = {
        {CellCenterX(2), CellCenterY(2)},  // empty cell, nothing selected
        {10, CellCenterY(4)},              // left of the board
        {CellCenterX(4), 20},              // above it
        {520, CellCenterY(4)},             // right of it
        {CellCenterX(4), 600},             // below it
    };
    for (const auto& [x, y] : points) Hear(BoardClick(x, y));
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(board.selectedCell, nullptr);
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(gamePhase, GamePhase::Idle);
}

TEST_F(RulesTest, UnreachableTargetKeepsTheSelection)
{
    // A corner has only two neighbours, so the two balls below shut this one in completely.
    BoardCell& ball = Put(0, 0, 6, BallState::Select);
    Put(1, 0, 2);
    Put(0, 1, 3, BallState::Remove);  // still vanishing: still in the way
    const auto before = Snapshot();
    Hear(BoardClick(CellCenterX(5), CellCenterY(5)));
    EXPECT_EQ(Played(cannotMoveSound), 1);
    EXPECT_EQ(sounds.size(), 1u);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(board.selectedCell, &ball);
    EXPECT_EQ(gamePhase, GamePhase::Idle);
    EXPECT_TRUE(board.waypoints.empty());
}

TEST_F(RulesTest, BallWithoutPictureIsClickedAsEmpty)
{
    // Has to come before Put, so that the ball is set down without a picture.
    SetBallAnimation(2, BallState::Normal, nullptr);  // its picture is missing
    Put(3, 3, 2);
    Hear(BoardClick(CellCenterX(3), CellCenterY(3)));
    EXPECT_TRUE(sounds.empty()) << "nothing selected: nothing happens";

    // With a ball selected, the same click now counts as choosing a target. Selecting goes by the
    // picture but the path search goes by the colour, so the cell is still blocked.
    Put(0, 3, 6, BallState::Select);
    Hear(BoardClick(CellCenterX(3), CellCenterY(3)));
    EXPECT_EQ(Played(cannotMoveSound), 1) << "its cell is taken, so no path leads there";
    EXPECT_EQ(At(3, 3).color, 2);
}

// ---------------------------------------------------------------- flight

TEST_F(RulesTest, MoveTurnsThePathIntoRuns)
{
    BoardCell& ball = Put(0, 0, 3);
    Hear(BoardClick(ball.x, ball.y));
    Hear(BoardClick(CellCenterX(2), CellCenterY(2)));

    EXPECT_EQ(gamePhase, GamePhase::Moving);
    EXPECT_FLOAT_EQ(board.moveVelocityX, 1000.0f);
    EXPECT_FLOAT_EQ(board.moveVelocityY, 0.0f);
    // Four steps are merged into two runs, with a waypoint only at the turn and at the target. Two
    // columns are 90 pixels, 77.5 to 167.5, and two rows are 88, 95 to 183.
    ASSERT_EQ(board.waypoints.size(), 2u);
    EXPECT_FLOAT_EQ(board.waypoints[0].x, 167.5f);
    EXPECT_FLOAT_EQ(board.waypoints[0].y, 95.0f);
    EXPECT_FLOAT_EQ(board.waypoints[1].x, 167.5f);
    EXPECT_FLOAT_EQ(board.waypoints[1].y, 183.0f);

    EXPECT_FLOAT_EQ(board.movingBall.x, 77.5f);
    EXPECT_FLOAT_EQ(board.movingBall.y, 95.0f);
    EXPECT_EQ(board.movingBall.color, 3);
    EXPECT_EQ(board.movingBall.state, BallState::Normal);
    EXPECT_EQ(board.movingBall.animation, Anim(3, BallState::Normal));
    // The ball leaves its cell at the start of the flight and exists only as the moving ball until
    // it lands. That is why the board counts no balls at the end of this test.
    EXPECT_EQ(ball.color, 0);
    EXPECT_EQ(ball.state, BallState::Normal);
    EXPECT_EQ(ball.animation, nullptr);
    EXPECT_EQ(board.selectedCell, nullptr);
    EXPECT_EQ(sounds, (std::vector<const Sound*>{&selectSound, &moveSound}));

    // Clicks are the game screen's to ignore while the ball flies; the
    // board itself has nothing selected to send.
    EXPECT_EQ(BallCount(), 0);
}

TEST_F(RulesTest, FirstRunDirection)
{
    struct Case {
        int toColumn, toRow;
        float vx, vy;
    };
    // All flights start from (4,4). Rows grow downwards, so a positive vertical speed moves the
    // ball down the screen.
    const Case cases[] = {{7, 4, 1000, 0}, {1, 4, -1000, 0}, {4, 8, 0, 1000}, {4, 0, 0, -1000}};
    for (const Case& c : cases) {
        // The previous case left a ball in flight, so both the board and the phase are reset
        // before the next one.
        ClearBoard();
        gamePhase = GamePhase::Idle;
        Put(4, 4, 1, BallState::Select);
        Hear(BoardClick(CellCenterX(c.toColumn), CellCenterY(c.toRow)));
        SCOPED_TRACE(::testing::Message() << "to " << c.toColumn << "," << c.toRow);
        EXPECT_FLOAT_EQ(board.moveVelocityX, c.vx);
        EXPECT_FLOAT_EQ(board.moveVelocityY, c.vy);
        ASSERT_EQ(board.waypoints.size(), 1u);
        EXPECT_FLOAT_EQ(board.waypoints[0].x, CellCenterX(c.toColumn));
        EXPECT_FLOAT_EQ(board.waypoints[0].y, CellCenterY(c.toRow));
    }
}

TEST_F(RulesTest, ThreeRunFlightStaysOnTheGridAndLands)
{
    // Only one shortest path: right 2, down 2, right 2.
    // Walls of mixed colours, so that no new ball can make a line with them.
    for (const auto& [c, r] : Cells{{3, 0}, {4, 0}, {0, 1}, {1, 1}, {3, 1}, {4, 1}, {0, 2}, {1, 2}}) {
        // Gives the walls the colours 4, 5, 4, 5, 7, 1, 7, 1 in the order listed, so no colour
        // appears more than twice.
        Put(c, r, (c + 3 * r) % 7 + 1);
    }
    Put(0, 0, 2, BallState::Select);
    Hear(BoardClick(CellCenterX(4), CellCenterY(2)));
    ASSERT_EQ(gamePhase, GamePhase::Moving);
    ASSERT_EQ(board.waypoints.size(), 3u);
    const float expected[3][2] = {{167.5f, 95}, {167.5f, 183}, {257.5f, 183}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(board.waypoints[i].x, expected[i][0]);
        EXPECT_FLOAT_EQ(board.waypoints[i].y, expected[i][1]);
    }

    // Every position lies on one of the three runs.
    auto onPath = [](float x, float y) {
        // Exact comparison works because a ball is set right on the waypoint at each turn and then
        // moves along one axis only, so the other coordinate cannot drift.
        return (y == 95.0f && x >= 77.5f && x <= 167.5f) || (x == 167.5f && y >= 95.0f && y <= 183.0f) ||
               (y == 183.0f && x >= 167.5f && x <= 257.5f);
    };
    int frames = 0;
    // The frame limit ends the loop if the ball never lands; the assertion after it then reports
    // the failure.
    while (!board.waypoints.empty() && frames < 100) {
        Hear(MoveStep(1.0f / 60.0f));
        ++frames;
        if (board.waypoints.empty()) break;
        EXPECT_TRUE(onPath(board.movingBall.x, board.movingBall.y))
            << "frame " << frames << " at " << board.movingBall.x << "," << board.movingBall.y;
    }
    ASSERT_TRUE(board.waypoints.empty());
    // 270 pixels at 1000 per second, plus the frame lost at each turn.
    EXPECT_GE(frames, 17);
    EXPECT_LE(frames, 19);

    EXPECT_EQ(At(4, 2).color, 2);
    EXPECT_EQ(At(4, 2).state, BallState::Normal);
    EXPECT_EQ(At(4, 2).animation, Anim(2, BallState::Normal));
    EXPECT_EQ(board.movingBall.animation, nullptr);
    // Eight wall balls and the one that flew, plus the new ones.
    EXPECT_EQ(BallCount(), 9 + 3) << "nothing cleared: three new balls";
    EXPECT_EQ(gamePhase, GamePhase::Idle);
}

struct ArrivalCase {
    const char* name;
    float vx, vy;
    float dx, dy;  // where the ball starts, relative to the waypoint
};

TEST_F(RulesTest, ArrivingExactlyOnTheCentreLands)
{
    // 1000 px/s over 1/64 s is exactly 15.625 px.
    const ArrivalCase cases[] = {{"right", 1000, 0, -15.625f, 0},
                                 {"left", -1000, 0, 15.625f, 0},
                                 {"down", 0, 1000, 0, -15.625f},
                                 {"up", 0, -1000, 0, 15.625f}};
    for (const ArrivalCase& c : cases) {
        // Zero puts the ball exactly one step from the waypoint. One half starts it 16.125 pixels
        // away, so the same step of 15.625 leaves it short.
        for (const float extra : {0.0f, 0.5f}) {
            SCOPED_TRACE(::testing::Message() << c.name << " extra " << extra);
            ClearBoard();
            const Waypoint w{CellCenterX(5), CellCenterY(5)};
            Fly(w.x + c.dx * (1 + extra / 15.625f), w.y + c.dy * (1 + extra / 15.625f), 4, {w});
            // The flight is built by hand here, so the speed and the phase that a click would have
            // set must be filled in too.
            board.moveVelocityX = c.vx;
            board.moveVelocityY = c.vy;
            gamePhase = GamePhase::Moving;

            Hear(MoveStep(1.0f / 64.0f));
            // Reaching the centre exactly already counts as arriving; the ball need not pass it.
            if (extra == 0) {
                EXPECT_TRUE(board.waypoints.empty());
                EXPECT_EQ(At(5, 5).color, 4);
                EXPECT_EQ(board.movingBall.animation, nullptr);
                EXPECT_EQ(board.movingBall.x, w.x);
                EXPECT_EQ(board.movingBall.y, w.y);
            } else {
                EXPECT_EQ(board.waypoints.size(), 1u) << "half a pixel short";
                EXPECT_EQ(At(5, 5).color, 0);
                EXPECT_EQ(gamePhase, GamePhase::Moving);
            }
        }
    }
}

TEST_F(RulesTest, OvershootIsDroppedAtEachTurn)
{
    Put(0, 0, 3, BallState::Select);
    Hear(BoardClick(CellCenterX(2), CellCenterY(2)));
    ASSERT_EQ(board.waypoints.size(), 2u);

    // The first run is only 90 pixels long. The other 110 are lost, and a single step uses up at
    // most one waypoint.
    Hear(MoveStep(0.2f));  // 200 px: far past the turn
    EXPECT_FLOAT_EQ(board.movingBall.x, 167.5f);
    EXPECT_FLOAT_EQ(board.movingBall.y, 95.0f);
    EXPECT_FLOAT_EQ(board.moveVelocityX, 0.0f);
    EXPECT_FLOAT_EQ(board.moveVelocityY, 1000.0f);
    ASSERT_EQ(board.waypoints.size(), 1u);

    // 10 pixels on from the turn at 95. Any distance carried over from the step before would show
    // up here.
    Hear(MoveStep(0.01f));
    EXPECT_FLOAT_EQ(board.movingBall.y, 105.0f);

    Hear(MoveStep(0.2f));
    EXPECT_TRUE(board.waypoints.empty());
    EXPECT_EQ(At(2, 2).color, 3);
    EXPECT_EQ(BallCount(), 1 + 3);
}

TEST_F(RulesTest, MoveStepWithoutFlightDoesNothing)
{
    Put(3, 3, 1);
    const auto before = Snapshot();
    // An arbitrary value that would change if the step moved the ball without waypoints to follow.
    board.movingBall.x = 10;
    Hear(MoveStep(0.5f));
    EXPECT_EQ(board.movingBall.x, 10);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(gamePhase, GamePhase::Idle);
}

TEST_F(RulesTest, LandingThatMakesLinesScoresOnceAndPlacesNothing)
{
    // Four balls in the row and four in the column, all pointing at (5,5). The ball landing there
    // completes both fives at once, for 50 + 50 points.
    for (const auto& [c, r] : Join(Row(5, 1, 4), Column(5, 1, 4))) Put(c, r, 2);
    Put(9, 9, 2, BallState::Select);
    Hear(BoardClick(CellCenterX(5), CellCenterY(5)));
    ASSERT_EQ(gamePhase, GamePhase::Moving);
    ASSERT_TRUE(FlyToLanding());

    EXPECT_EQ(board.score, 100);
    EXPECT_EQ(Played(removeSound), 1);
    EXPECT_EQ(sounds, (std::vector<const Sound*>{&moveSound, &removeSound}));
    // Eight balls and the one that landed: they still count while vanishing, and no new ball was
    // added.
    EXPECT_EQ(BallCount(), 9);
    EXPECT_EQ(gamePhase, GamePhase::Idle);
    for (const BoardCell& cell : board.cells) {
        if (cell.color) {
            EXPECT_EQ(cell.state, BallState::Remove);
        }
    }

    // Every ball vanishes: the emptied board gets three new ones.
    for (int frame = 0; frame < 100 && AnyVanishing(); ++frame) Hear(UpdateBoard(1.0f / 60.0f));
    EXPECT_EQ(BallCount(), 3);
    for (const BoardCell& cell : board.cells) {
        if (cell.color) {
            EXPECT_EQ(cell.state, BallState::Normal);
        }
    }
    EXPECT_EQ(gamePhase, GamePhase::Idle);
}

// ---------------------------------------------------------------- new balls

struct SpawnCase {
    const char* name;
    int freeCells;
    // The smaller of three and the number of free cells.
    int placed;
    // The game is over when the new balls fill the board without completing a line. With four free
    // cells one stays open, so play goes on.
    GamePhase phase;
};

TEST_F(RulesTest, NewBallsOnAFullingBoard)
{
    const SpawnCase cases[] = {
        {"three free: game over", 3, 3, GamePhase::GameOver},
        {"four free: goes on", 4, 3, GamePhase::Idle},
        {"two free: game over", 2, 2, GamePhase::GameOver},
        {"one free: game over", 1, 1, GamePhase::GameOver},
        {"many free", 40, 3, GamePhase::Idle},
    };
    for (const SpawnCase& c : cases) {
        SCOPED_TRACE(c.name);
        sounds.clear();
        FillWithoutLines();
        for (int i = 0; i < c.freeCells; ++i) {
            // 37 and 100 share no factor, so the first hundred values are all different. The holes
            // come out scattered: 0, 37, 74, 11 and so on.
            const int index = (i * 37) % 100;
            ASSERT_NE(board.cells[index].color, 0) << "pick distinct cells";
            Take(index % 10, index / 10);
        }
        // The phase as it stands when a ball has just landed; SpawnBalls has to replace it with
        // one of the two outcomes.
        gamePhase = GamePhase::Moving;

        const TurnReport report = Hear(SpawnBalls());
        // The free cells left over: 4 - 3 = 1 in the second case, 40 - 3 = 37 in the last.
        EXPECT_EQ(100 - BallCount(), c.freeCells - c.placed);
        EXPECT_EQ(gamePhase, c.phase);
        EXPECT_EQ(report.gameOver, c.phase == GamePhase::GameOver);
        EXPECT_EQ(report.ballsRemoved, 0);
        EXPECT_EQ(board.score, 0);
        EXPECT_TRUE(sounds.empty());
        for (const BoardCell& cell : board.cells) {
            ASSERT_EQ(cell.state, BallState::Normal);
            if (cell.color) {
                ASSERT_EQ(cell.animation, Anim(cell.color, BallState::Normal));
            }
        }
    }
}

TEST_F(RulesTest, NewBallThatCompletesALineScoresAndSavesTheGame)
{
    // (4,4) is the one free cell; along each of seven directions from it lie
    // four balls of one colour, so whatever colour comes, one line of five.
    FillWithoutLines();
    // Entry color - 1 is the arm of that colour. Opposite arms differ in colour, so a line can use
    // only one of them, and four steps from (4,4) never leave the board.
    const int arms[7][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    for (int color = 1; color <= 7; ++color) {
        for (int i = 1; i <= 4; ++i) Put(4 + arms[color - 1][0] * i, 4 + arms[color - 1][1] * i, color);
    }
    // A sixth ball of colour 4 here would make that line score 72 instead of 50.
    Put(4, 9, 5);  // past the downward arm of colour 4
    BoardCell& free = At(4, 4);
    Take(4, 4);
    gamePhase = GamePhase::Moving;

    Hear(SpawnBalls());
    EXPECT_NE(free.color, 0);
    EXPECT_EQ(board.score, 50);
    EXPECT_EQ(Played(removeSound), 1);
    EXPECT_EQ(gamePhase, GamePhase::Idle) << "a completed line keeps the game going";
    int vanishing = 0;
    for (const BoardCell& cell : board.cells) {
        if (cell.state == BallState::Remove) {
            ++vanishing;
            EXPECT_EQ(cell.color, free.color);
        }
    }
    // The four balls of one arm and the new ball; the other six arms stay.
    EXPECT_EQ(vanishing, 5);
}

TEST_F(RulesTest, NewBallsDrawCellThenColourOverTheFreeCellsInRowOrder)
{
    // These balls make an index into the free list differ from the cell's own index: entry 0 is
    // cell 1, and entry 24 is cell 26 because cell 25 is taken.
    Put(0, 0, 1);
    Put(5, 2, 1);
    Put(9, 9, 1);
    std::vector<int> freeCells;
    for (int i = 0; i < 100; ++i) {
        if (board.cells[i].color == 0) freeCells.push_back(i);
    }
    // What the engine's generator says, drawn as the rules must draw it.
    board.position.random.Seed(99);
    std::vector<std::pair<int, int>> expected;  // index, colour
    for (int i = 0; i < 3; ++i) {
        // The order of the draws matters: first the cell, then the colour, for one ball at a time.
        // Swapping them would give other balls for the same seed.
        const int k = board.position.random.Int(0, static_cast<int>(freeCells.size()) - 1);
        const int color = board.position.random.Int(1, 7);
        expected.emplace_back(freeCells[k], color);
        // A cell that was used drops out and the rest keep their order, so the ranges shrink from
        // 97 cells to 96 and then 95.
        freeCells.erase(freeCells.begin() + k);
    }

    // Rewinds the generator, so SpawnBalls gets the same numbers as the expected draws above.
    board.position.random.Seed(99);
    Hear(SpawnBalls());
    for (const auto& [index, color] : expected) {
        EXPECT_EQ(board.cells[index].color, color) << "cell " << index;
    }
    EXPECT_EQ(BallCount(), 6);
}

TEST_F(RulesTest, IsBoardEmpty)
{
    EXPECT_TRUE(IsBoardEmpty());
    // The last cell of the board, which a scan that stopped early would miss.
    Put(9, 9, 7, BallState::Remove);
    EXPECT_FALSE(IsBoardEmpty()) << "a vanishing ball is still there";
    Take(9, 9);
    EXPECT_TRUE(IsBoardEmpty());
}

}  // namespace

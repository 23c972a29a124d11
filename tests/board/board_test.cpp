// The board itself: creation, seeding, geometry, hover, finishing removals,
// drawing, and refilling a board that its last lines emptied.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "board/board.h"
#include "board/board_fixture.h"
#include "board/game_phase.h"
#include "board/rules.h"
#include "screens/game_screen.h"
#include "toolkit/app.h"

namespace {

using BoardTest = BoardFixture;

// Colour and state of each cell in row order, as plain integers, so that two boards can be
// compared with == or kept in a set.
std::vector<std::pair<int, int>> Snapshot()
{
    std::vector<std::pair<int, int>> out;
    for (const BoardCell& cell : board.cells) out.emplace_back(cell.color, static_cast<int>(cell.state));
    return out;
}

TEST_F(BoardTest, NewBoardHasThreeRestingBallsAndNothingElse)
{
    // Score, phase and a selected ball are set first, so the checks below can tell what
    // CreateBoard replaces from what it leaves alone.
    SetBoardScore(120);
    gamePhase = GamePhase::GameOver;
    Put(2, 2, 4, BallState::Select);
    CreateBoard(10, 10);

    ASSERT_EQ(board.cells.size(), 100u);
    EXPECT_EQ(board.columns, 10);
    EXPECT_EQ(board.rows, 10);
    int balls = 0;
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 10; ++c) {
            const BoardCell& cell = At(c, r);
            EXPECT_FLOAT_EQ(cell.x, 77.5f + 45 * c);
            EXPECT_FLOAT_EQ(cell.y, 95.0f + 44 * r);
            EXPECT_EQ(cell.state, BallState::Normal);
            if (cell.color == 0) {
                EXPECT_EQ(cell.animation, nullptr);
                continue;
            }
            ++balls;
            EXPECT_GE(cell.color, 1);
            EXPECT_LE(cell.color, 7);
            EXPECT_EQ(cell.animation, Anim(cell.color, BallState::Normal));
        }
    }
    EXPECT_EQ(balls, 3);
    EXPECT_EQ(board.selectedCell, nullptr);
    EXPECT_EQ(board.movingBall.animation, nullptr);
    EXPECT_TRUE(board.waypoints.empty());
    // There is room for one waypoint per cell, so a flight with up to 100 turns can be stored
    // without the vector growing.
    EXPECT_GE(board.waypoints.capacity(), 100u);
    // Score and phase belong to the caller.
    EXPECT_EQ(board.score, 120);
    EXPECT_EQ(gamePhase, GamePhase::GameOver);
    // The path search works on the new cells.
    EXPECT_EQ(board.pathFinder.cells, board.cells.data());
    EXPECT_EQ(board.pathFinder.width, 10);
    EXPECT_EQ(board.pathFinder.height, 10);
}

// The last centres are 77.5 + 9 * 45 = 482.5 and 95 + 9 * 44 = 491. Turning an index into a centre
// and back must give the same index, which flights rely on when their turns become cells.
TEST_F(BoardTest, CornerCentres)
{
    EXPECT_FLOAT_EQ(At(0, 0).x, 77.5f);
    EXPECT_FLOAT_EQ(At(0, 0).y, 95.0f);
    EXPECT_FLOAT_EQ(At(9, 9).x, 482.5f);
    EXPECT_FLOAT_EQ(At(9, 9).y, 491.0f);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(CenterToColumn(CellCenterX(i)), i);
        EXPECT_EQ(CenterToRow(CellCenterY(i)), i);
    }
}

// The expected values follow from cells 45 wide starting at x = 55 and 44 high starting at y = 73.
// For 30 the column is (30 - 55) / 45 = -0.56, cut to 0, and for 10 it is exactly -1. Results are
// not clamped: 505 gives column 10, one past the last, so a caller has to check the range itself.
TEST(BoardGeometry, ScreenPointToCell)
{
    struct Case {
        float at;
        int column;  // of x = at
        int row;     // of y = at
    };
    // Truncation toward zero puts a strip left of and above the board into
    // column and row 0.
    const Case cases[] = {
        {30, 0, 0},   {50, 0, 0},     {55, 0, 0},     {99.9f, 0, 0}, {100, 1, 0},     {116.9f, 1, 0}, {117, 1, 1},
        {10, -1, -1}, {-100, -3, -3}, {504.9f, 9, 9}, {505, 10, 9},  {512.9f, 10, 9}, {513, 10, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PointToColumn(c.at), c.column) << "x " << c.at;
        EXPECT_EQ(PointToRow(c.at), c.row) << "y " << c.at;
    }
}

TEST_F(BoardTest, SeedFromEnvironmentRepeatsTheBoard)
{
    setenv("TAVORINE_SEED", "4711", 1);
    CreateBoard(10, 10);
    const auto first = Snapshot();
    // Equal cells alone would not show that the generator stands at the same point, so its next
    // number is compared as well.
    const int nextDraw = board.position.random.Int(0, 1 << 30);
    CreateBoard(10, 10);
    EXPECT_EQ(Snapshot(), first);
    EXPECT_EQ(board.position.random.Int(0, 1 << 30), nextDraw) << "the game after creation repeats too";

    setenv("TAVORINE_SEED", "4712", 1);
    CreateBoard(10, 10);
    const auto other = Snapshot();
    setenv("TAVORINE_SEED", "4713", 1);
    CreateBoard(10, 10);
    // Two seeds may give the same board by chance, so it is enough that one of the two others
    // differs from the first.
    EXPECT_TRUE(Snapshot() != first || other != first) << "different seeds give different boards";
}

// Replays the creation by hand with the same seed. For each ball one number picks a place in the
// list of free cells and the next picks the colour, so changing the order or number of draws
// changes every seeded board and fails here.
TEST_F(BoardTest, SeededBoardDrawsCellThenColourOverRowOrder)
{
    setenv("TAVORINE_SEED", "321", 1);
    std::vector<int> freeCells;
    for (int i = 0; i < 100; ++i) freeCells.push_back(i);
    board.position.random.Seed(321);
    std::vector<std::pair<int, int>> expected;  // index, colour
    for (int i = 0; i < 3; ++i) {
        const int k = board.position.random.Int(0, static_cast<int>(freeCells.size()) - 1);
        const int color = board.position.random.Int(1, 7);
        expected.emplace_back(freeCells[k], color);
        // The number drawn is a place in the list, not a cell index. Once cell 4 is taken, place 4
        // means cell 5, and the next draw runs from 0 to 98.
        freeCells.erase(freeCells.begin() + k);
    }

    // With the generator moved elsewhere, the boards can only match if CreateBoard seeds it from
    // the environment.
    board.position.random.Seed(1);  // whatever came before does not matter
    CreateBoard(10, 10);
    for (const auto& [index, color] : expected) EXPECT_EQ(board.cells[index].color, color) << "cell " << index;
    EXPECT_EQ(BallCount(), 3);
}

TEST_F(BoardTest, WithoutSeedBoardsDoNotRepeat)
{
    // Without a window the engine clock stands at 0; a seed taken from it
    // would give the same board every time.
    std::set<std::vector<std::pair<int, int>>> boards;
    for (int i = 0; i < 6; ++i) {
        CreateBoard(10, 10);
        boards.insert(Snapshot());
    }
    // Random boards may repeat now and then, so the test asks for two different ones among the six
    // and not for six.
    EXPECT_GT(boards.size(), 1u);
}

TEST_F(BoardTest, MalformedSeedFallsBackToRandomBoards)
{
    // If the leading digits were accepted, all six boards would come from seed 12 and the set
    // would hold one entry.
    setenv("TAVORINE_SEED", "12abc", 1);
    std::set<std::vector<std::pair<int, int>>> boards;
    for (int i = 0; i < 6; ++i) {
        CreateBoard(10, 10);
        boards.insert(Snapshot());
    }
    EXPECT_GT(boards.size(), 1u);
}

// Creation stops placing balls when no free cell is left: two cells get two balls instead of
// three, and a board without columns has no cells at all.
TEST_F(BoardTest, TinyBoardsGetOnlyWhatFits)
{
    CreateBoard(2, 1);
    EXPECT_EQ(BallCount(), 2);
    CreateBoard(0, 5);
    EXPECT_TRUE(board.cells.empty());
}

// Colours run from 1 to 7 and states from 0 to 3. Anything outside must give null, which also
// covers colour 0, the empty cell.
TEST_F(BoardTest, BallAnimationLooksUpColourAndStateOnly)
{
    EXPECT_NE(Anim(1, BallState::Normal), nullptr);
    EXPECT_NE(Anim(1, BallState::Normal), Anim(1, BallState::Hit));
    EXPECT_NE(Anim(1, BallState::Normal), Anim(2, BallState::Normal));
    EXPECT_EQ(BallAnimation(0, BallState::Normal), nullptr);
    EXPECT_EQ(BallAnimation(8, BallState::Normal), nullptr);
    EXPECT_EQ(BallAnimation(3, static_cast<BallState>(4)), nullptr);
    EXPECT_EQ(BallAnimation(3, static_cast<BallState>(-1)), nullptr);
}

TEST_F(BoardTest, HoverHighlightsAndRestoresWithRestartedAnimations)
{
    BoardCell& a = Put(1, 1, 1);
    BoardCell& b = Put(5, 5, 1);
    Animation* normal = Anim(1, BallState::Normal);
    Animation* hit = Anim(1, BallState::Hit);
    ASSERT_FALSE(hit->isPlaying());

    // The picture reaches 20 to each side of the centre, so 19 above it still hits the ball.
    UpdateHover(a.x + 5, a.y - 19);  // inside the 40 by 40 picture
    EXPECT_EQ(a.state, BallState::Hit);
    EXPECT_EQ(a.animation, hit);
    EXPECT_TRUE(hit->isPlaying());
    EXPECT_EQ(b.state, BallState::Normal);

    // Let the shared resting animation run on, then leave the ball.
    normal->play();
    normal->update(0);
    // A quarter of a second at 10 frames per second is two and a half of the four frames, so the
    // animation is clearly past frame 0 and a restart can be seen.
    normal->update(0.25f);
    ASSERT_NE(normal->getFrame(), 0);
    UpdateHover(a.x + 20, a.y);  // the right edge is outside
    EXPECT_EQ(a.state, BallState::Normal);
    EXPECT_EQ(a.animation, normal);
    EXPECT_EQ(normal->getFrame(), 0) << "restarted for every resting ball of the colour";
    EXPECT_TRUE(normal->isPlaying());
    EXPECT_EQ(b.animation, normal);
}

TEST_F(BoardTest, SelectedAndVanishingBallsDoNotHighlight)
{
    BoardCell& selected = Put(2, 2, 3, BallState::Select);
    BoardCell& vanishing = Put(4, 2, 3, BallState::Remove);
    // The pointer is at the exact centre, so a miss cannot be the reason that the state stays as
    // it was.
    UpdateHover(selected.x, selected.y);
    EXPECT_EQ(selected.state, BallState::Select);
    EXPECT_EQ(selected.animation, Anim(3, BallState::Select));
    UpdateHover(vanishing.x, vanishing.y);
    EXPECT_EQ(vanishing.state, BallState::Remove);
    EXPECT_EQ(vanishing.animation, Anim(3, BallState::Remove));
}

TEST_F(BoardTest, ThreeVanishingBallsOfOneColourEmptyWithinOneFrame)
{
    // It also keeps the board from counting as empty, which would bring new balls that might land
    // in the watched cells.
    Put(7, 1, 2);  // a resting ball that must stay
    const std::pair<int, int> where[] = {{6, 2}, {0, 5}, {9, 9}};
    for (const auto& [c, r] : where) Put(c, r, 4, BallState::Remove);
    // The three balls share this one animation, so a single start runs all their removals.
    Anim(4, BallState::Remove)->play();

    std::vector<int> emptiedAt(3, -1);
    for (int frame = 0; frame < 200; ++frame) {
        Hear(UpdateBoard(1.0f / 60.0f));
        for (int i = 0; i < 3; ++i) {
            const BoardCell& cell = At(where[i].first, where[i].second);
            // Only the first frame in which a cell is seen empty is noted; -1 means that it has
            // not happened yet.
            if (emptiedAt[i] < 0 && cell.color == 0) {
                emptiedAt[i] = frame;
                EXPECT_EQ(cell.animation, nullptr);
                EXPECT_EQ(cell.state, BallState::Remove);
            }
        }
    }
    for (int i = 0; i < 3; ++i) ASSERT_GE(emptiedAt[i], 0) << "ball " << i << " never emptied";
    // Given a braced list, std::minmax returns copies, so first and last do not refer to
    // temporaries that are gone.
    const auto [first, last] = std::minmax({emptiedAt[0], emptiedAt[1], emptiedAt[2]});
    EXPECT_LE(last - first, 1);
    EXPECT_GT(first, 0) << "a removal is shown before the cell empties";
    EXPECT_EQ(At(7, 1).color, 2);
    EXPECT_EQ(BallCount(), 1) << "a board with a ball left gets no new ones";
}

TEST_F(BoardTest, EmptiedBoardIsRefilledOnceTheLastBallVanishes)
{
    for (int c = 2; c < 7; ++c) Put(c, 4, 6, BallState::Remove);
    Anim(6, BallState::Remove)->play();

    for (int frame = 0; frame < 200 && AnyVanishing(); ++frame) {
        Hear(UpdateBoard(1.0f / 60.0f));
        // Vanishing balls still have a colour and are counted, so the count may only reach 0 if
        // the update that empties the last cell fails to refill the board at once.
        ASSERT_NE(BallCount(), 0) << "the board stayed empty after frame " << frame;
    }
    ASSERT_FALSE(AnyVanishing());
    ASSERT_EQ(BallCount(), 3);
    for (const BoardCell& cell : board.cells) {
        if (cell.color == 0) continue;
        EXPECT_EQ(cell.state, BallState::Normal);
        EXPECT_EQ(cell.animation, Anim(cell.color, BallState::Normal));
    }
    EXPECT_EQ(gamePhase, GamePhase::Idle);
}

TEST_F(BoardTest, EmptiedBoardWaitsForAnOpenPanelToClose)
{
    for (int c = 2; c < 7; ++c) Put(c, 4, 6, BallState::Remove);
    Anim(6, BallState::Remove)->play();
    gamePhase = GamePhase::HelpOpen;
    // These frames last 1.67 s and a removal takes 0.4 s, so the balls are long gone and only the
    // open panel holds back the refill.
    for (int frame = 0; frame < 100; ++frame) Hear(UpdateBoard(1.0f / 60.0f));
    EXPECT_EQ(BallCount(), 0);
    EXPECT_EQ(gamePhase, GamePhase::HelpOpen) << "the panel stays open";

    gamePhase = GamePhase::Idle;  // the panel restores the phase
    // One update is enough: the refill happens as soon as the phase is Idle again, with no removal
    // left to trigger it.
    Hear(UpdateBoard(1.0f / 60.0f));
    EXPECT_EQ(BallCount(), 3);
}

TEST_F(BoardTest, RenderDrawsEveryBallAtItsCentre)
{
    Put(0, 0, 1);
    Put(3, 7, 5, BallState::Remove);
    // The colour is written straight into the shown cell, not through Put, so no animation is
    // looked up for it.
    At(6, 6).color = 2;  // no picture: exists but is not drawn
    std::vector<std::pair<float, float>> topLefts;
    hgetest::SetQuadObserver([&](const hgeQuad& q) { topLefts.emplace_back(q.v[0].x, q.v[0].y); });
    RenderBalls();
    // The observer refers to the local topLefts, so it has to be taken out before the test
    // returns.
    hgetest::SetQuadObserver({});
    ASSERT_EQ(topLefts.size(), 2u);
    EXPECT_FLOAT_EQ(topLefts[0].first, 77.5f - 20);
    EXPECT_FLOAT_EQ(topLefts[0].second, 95.0f - 20);
    // The hotspot puts the top-left corner 20 left of and above the centre: column 3, row 7 gives
    // 192.5 and 383. The ball in row 0 comes first because cells are drawn in row order.
    EXPECT_FLOAT_EQ(topLefts[1].first, 77.5f + 45 * 3 - 20);
    EXPECT_FLOAT_EQ(topLefts[1].second, 95.0f + 44 * 7 - 20);
}

}  // namespace

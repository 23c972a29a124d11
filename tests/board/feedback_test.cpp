// The board's short answers to the player: points rising from a cleared
// line, new balls growing in, a cross on a cell no path reaches.
#include <gtest/gtest.h>

#include <vector>

#include "board/board.h"
#include "board/board_fixture.h"
#include "board/feedback.h"
#include "board/rules.h"
#include "toolkit/app.h"

namespace {

// Feedback is kept outside the test object, so it is cleared on both sides of each test; otherwise
// a popup or cross still under way would be counted by the next one.
class FeedbackTest : public BoardFixture {
protected:
    void SetUp() override
    {
        BoardFixture::SetUp();
        ClearFeedback();
    }
    void TearDown() override
    {
        ClearFeedback();
        BoardFixture::TearDown();
    }
};

TEST_F(FeedbackTest, ClearedLinesShowTheirPointsFromTheirMiddle)
{
    // A row of five (columns 2..6 of row 4) and a column of six through the
    // same landing ball (rows 1..6 of column 4).
    for (int c = 2; c <= 6; ++c) Put(c, 4, 3);
    // This loop sets (4, 4) a second time, in the same colour, so the crossing ball belongs to
    // both lines.
    for (int r = 1; r <= 6; ++r) Put(4, r, 3);
    ASSERT_TRUE(Hear(ClearLines(4, 4)).ballsRemoved > 0);
    const auto popups = feedbacktest::Popups();
    ASSERT_EQ(popups.size(), 2u);
    // The row comes first, then the column. Five balls give 50 points and six give 72, that is 10
    // and then 12 a ball.
    EXPECT_EQ(popups[0].points, 50);
    EXPECT_FLOAT_EQ(popups[0].x, CellCenterX(4));
    EXPECT_FLOAT_EQ(popups[0].y, CellCenterY(4));
    EXPECT_EQ(popups[1].points, 72);
    EXPECT_FLOAT_EQ(popups[1].x, CellCenterX(4));
    // Six rows have no middle cell: the centre lies between rows 3 and 4, hence the mean of the
    // two ends.
    EXPECT_FLOAT_EQ(popups[1].y, (CellCenterY(1) + CellCenterY(6)) / 2);

    UpdateFeedback(kPopupSeconds * 0.9f);
    EXPECT_EQ(feedbacktest::Popups().size(), 2u) << "still rising";
    // 0.9 and 0.2 make 1.1 lifetimes, so neither check depends on rounding at the exact end.
    UpdateFeedback(kPopupSeconds * 0.2f);
    EXPECT_TRUE(feedbacktest::Popups().empty()) << "gone once its time is up";
}

TEST_F(FeedbackTest, NoLineNoPopup)
{
    for (int c = 2; c <= 5; ++c) Put(c, 4, 3);
    EXPECT_FALSE(Hear(ClearLines(5, 4)).ballsRemoved > 0);
    EXPECT_TRUE(feedbacktest::Popups().empty());
}

TEST_F(FeedbackTest, NewBallsGrowFromNothingToFullSize)
{
    FillWithoutLines();
    // With one cell emptied on a full board there is a single place for a new ball, so the report
    // must hold exactly one.
    board.position.cells[12].color = 0;
    SyncBoardView();
    const TurnReport placed = Hear(SpawnBalls());
    ASSERT_EQ(placed.placedCount, 1);
    const int32_t index = placed.placed[0];
    EXPECT_FLOAT_EQ(BallGrowth(index), 0.0f) << "not drawn in its first frame";
    EXPECT_FLOAT_EQ(BallGrowth(57), 1.0f) << "only the new ball grows";

    float last = 0.0f;
    bool grew = false;
    for (int frame = 0; frame < 10; ++frame) {
        UpdateFeedback(kGrowSeconds / 10);
        const float now = BallGrowth(index);
        // Growth may overshoot and come back, so one rising frame is enough; asking for a rise in
        // each would fail.
        grew = grew || now > last;
        EXPECT_GE(now, 0.0f);
        EXPECT_LE(now, 1.1f) << "a small overshoot at most";
        last = now;
    }
    EXPECT_TRUE(grew);
    // Ten tenths may add up to slightly less than the whole, and this extra step carries the
    // growth past its end.
    UpdateFeedback(0.01f);
    EXPECT_FLOAT_EQ(BallGrowth(index), 1.0f) << "full size once grown";
}

TEST_F(FeedbackTest, UnreachableTargetIsCrossedForAMoment)
{
    Put(0, 0, 6, BallState::Select);
    // These two balls close both ways out of the corner, so the selected ball cannot move at all.
    Put(1, 0, 2);
    Put(0, 1, 3);
    Hear(BoardClick(CellCenterX(5), CellCenterY(5)));
    Hear(BoardClick(CellCenterX(5), CellCenterY(5)));
    using Cell = std::pair<int32_t, int32_t>;
    EXPECT_EQ(feedbacktest::Crosses(), std::vector<Cell>{Cell(5, 5)})
        << "a second click restarts the cross rather than stacking one";
    UpdateFeedback(kUnreachableSeconds);
    EXPECT_TRUE(feedbacktest::Crosses().empty());

    // A reachable target shows no cross.
    ClearBoard();
    Put(3, 3, 4, BallState::Select);
    Hear(BoardClick(CellCenterX(7), CellCenterY(7)));
    EXPECT_TRUE(feedbacktest::Crosses().empty());
}

TEST_F(FeedbackTest, ANewBoardForgetsWhatWasUnderWay)
{
    NoteLineCleared(100, 100, 50);
    NoteUnreachable(2, 2);
    NoteBallPlaced(7);
    AllocateBoard(10, 10);
    EXPECT_TRUE(feedbacktest::Popups().empty());
    EXPECT_TRUE(feedbacktest::Crosses().empty());
    // A cell with no growth under way reads as full size, so 1 here means the note for cell 7 is
    // gone.
    EXPECT_FLOAT_EQ(BallGrowth(7), 1.0f);
}

}  // namespace

// The keyboard beside the mouse: the board's cursor (shown by a first key,
// moved by arrows that repeat when held, kept on the board, Enter acting as
// a click on its cell, hidden by the mouse) and the shortcuts, which a text
// box with the keyboard keeps for itself.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>

#include "board/board.h"
#include "board/board_cursor.h"
#include "board/game_phase.h"
#include "overlays_fixture.h"
#include "scores/name_entry.h"
#include "screens/game_screen.h"
#include "screens/in_game_menu.h"
#include "screens/scene.h"
#include "shell/keyboard.h"
#include "toolkit/app.h"
#include "toolkit/input_state.h"

namespace {

class KeyboardTest : public OverlayTest {
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        EmptyBoard();
        boardCursor = BoardCursor{};
        std::memset(inputState.keys, 0, sizeof inputState.keys);
        std::memset(inputState.prevKeys, 0, sizeof inputState.prevKeys);
        inputState.mouseX = 790;  // off the board
        inputState.mouseY = 590;
        UpdateBoardCursor(0, TextBoxHasKeyboard());  // the cursor notes where the mouse is
    }
    void TearDown() override
    {
        boardCursor = BoardCursor{};
        std::memset(inputState.keys, 0, sizeof inputState.keys);
        std::memset(inputState.prevKeys, 0, sizeof inputState.prevKeys);
        OverlayTest::TearDown();
    }
    // One frame with these keys held (and nothing else), then the board's
    // keys for dt.
    void Frame(std::initializer_list<int> held, float dt = 1.0f / 60)
    {
        std::memcpy(inputState.prevKeys, inputState.keys, sizeof inputState.keys);
        std::memset(inputState.keys, 0, sizeof inputState.keys);
        for (int k : held) inputState.keys[k] = true;
        // What the keys did is acted on as the game screen acts on it.
        ApplyTurnReport(UpdateBoardCursor(dt, TextBoxHasKeyboard()));
    }
    void Tap(int key)
    {
        Frame({key});
        Frame({});
    }
    std::pair<int, int> Cursor() const { return {boardCursor.column, boardCursor.row}; }
};

TEST_F(KeyboardTest, TheFirstKeyShowsTheCursorLaterOnesMoveIt)
{
    EXPECT_FALSE(boardCursor.visible);
    Tap(HGEK_RIGHT);
    ASSERT_TRUE(boardCursor.visible);
    EXPECT_EQ(Cursor(), std::make_pair(5, 5)) << "the middle, not moved yet";
    Tap(HGEK_RIGHT);
    Tap(HGEK_UP);
    Tap(HGEK_UP);
    EXPECT_EQ(Cursor(), std::make_pair(6, 3));
    for (int i = 0; i < 20; ++i) Tap(HGEK_LEFT);
    EXPECT_EQ(Cursor(), std::make_pair(0, 3)) << "it stops at the edge";
}

TEST_F(KeyboardTest, TheCursorAppearsOnTheSelectedBallOrUnderTheMouse)
{
    PutBall(2, 7, 3);
    board.selectedCell = &board.cells[7 * 10 + 2];
    Tap(HGEK_DOWN);
    EXPECT_EQ(Cursor(), std::make_pair(2, 7));

    boardCursor = BoardCursor{};
    board.selectedCell = nullptr;
    inputState.mouseX = CellCenterX(8);
    inputState.mouseY = CellCenterY(1);
    UpdateBoardCursor(0, TextBoxHasKeyboard());  // the mouse moved: nothing shows
    Tap(HGEK_ENTER);
    EXPECT_EQ(Cursor(), std::make_pair(8, 1));
    EXPECT_EQ(board.selectedCell, nullptr) << "the first key only shows the cursor";
}

// Held down, an arrow moves once, then again after a pause, then steadily.
TEST_F(KeyboardTest, AHeldArrowRepeats)
{
    Tap(HGEK_DOWN);  // shows it at (5, 5)
    boardCursor.row = 0;
    Frame({HGEK_DOWN}, 0);
    EXPECT_EQ(boardCursor.row, 1);
    Frame({HGEK_DOWN}, 0.3f);
    EXPECT_EQ(boardCursor.row, 1) << "not before the pause";
    Frame({HGEK_DOWN}, 0.1f);
    EXPECT_EQ(boardCursor.row, 2);
    Frame({HGEK_DOWN}, 0.16f);
    EXPECT_EQ(boardCursor.row, 4);
    Frame({}, 1.0f);
    EXPECT_EQ(boardCursor.row, 4) << "released, it stays";
}

// Enter acts exactly as a click on the cell's centre: select, then send.
TEST_F(KeyboardTest, EnterSelectsAndSendsLikeAClick)
{
    PutBall(5, 5, 2);
    Tap(HGEK_UP);  // shows it on (5, 5)
    Tap(HGEK_ENTER);
    ASSERT_EQ(board.selectedCell, &board.cells[5 * 10 + 5]);
    EXPECT_EQ(board.cells[5 * 10 + 5].state, BallState::Select);
    Tap(HGEK_RIGHT);
    Tap(HGEK_RIGHT);
    Tap(HGEK_SPACE);
    EXPECT_EQ(gamePhase, GamePhase::Moving) << "the ball flies to (7, 5)";
    ASSERT_FALSE(board.waypoints.empty());
    EXPECT_EQ(CenterToColumn(board.waypoints.back().x), 7);
    EXPECT_EQ(CenterToRow(board.waypoints.back().y), 5);

    // While it flies the board takes no clicks, and no Enter either.
    const size_t waypoints = board.waypoints.size();
    Tap(HGEK_LEFT);
    Tap(HGEK_ENTER);
    EXPECT_EQ(board.waypoints.size(), waypoints);
    EXPECT_EQ(Cursor(), std::make_pair(6, 5)) << "the cursor still moves";
}

TEST_F(KeyboardTest, TheMouseHidesTheCursor)
{
    Tap(HGEK_LEFT);
    ASSERT_TRUE(boardCursor.visible);
    inputState.mouseX += 3;
    Frame({});
    EXPECT_FALSE(boardCursor.visible);
    Tap(HGEK_LEFT);
    ASSERT_TRUE(boardCursor.visible);
    Mouse(inputState.mouseX, inputState.mouseY, true);  // a press where it is
    UpdateBoardCursor(0, TextBoxHasKeyboard());
    EXPECT_FALSE(boardCursor.visible);
}

TEST_F(KeyboardTest, EscapePausesAndResumes)
{
    Frame({HGEK_ESCAPE});
    UpdateShortcutKeys();
    EXPECT_EQ(gamePhase, GamePhase::MenuOpen);
    Frame({HGEK_ESCAPE});
    UpdateShortcutKeys();
    EXPECT_EQ(gamePhase, GamePhase::MenuOpen) << "held, it acts once";
    Frame({});
    Frame({HGEK_ESCAPE});
    UpdateShortcutKeys();
    EXPECT_EQ(gamePhase, GamePhase::Idle);
}

// The name entry's box has the keyboard: the board's keys leave it alone.
TEST_F(KeyboardTest, AFocusedNameBoxKeepsTheKeys)
{
    ASSERT_TRUE(hge->System_Initiate()) << hge->System_GetErrorMessage();
    nameBox = std::make_unique<TextInputBox>();
    gamePhase = GamePhase::NameEntry;
    EXPECT_FALSE(TextBoxHasKeyboard()) << "not before it has the focus";
    nameBox->focus();
    EXPECT_TRUE(TextBoxHasKeyboard());
    // Arrows and Enter are the box's: the cursor does not come up.
    Tap(HGEK_RIGHT);
    Tap(HGEK_ENTER);
    EXPECT_FALSE(boardCursor.visible);
    gamePhase = GamePhase::Idle;
    EXPECT_FALSE(TextBoxHasKeyboard()) << "a box left behind has no say";
    nameBox.reset();
    hge->System_Shutdown();
}

}  // namespace

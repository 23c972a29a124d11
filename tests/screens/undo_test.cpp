// Undo beside the board and on Ctrl+Z: the button is there only where the
// layout script places it, faded while there is nothing to take back; a
// move taken back gives the game exactly as it was before the click that
// sent the ball (the clock aside), and the same move again brings the same
// new balls. Never during a flight, after the game is over, or twice.
#include <algorithm>
#include <string>
#include <vector>

#include "audio/sound_bank.h"
#include "board/board.h"
#include "board/clock.h"
#include "board/game_dump.h"
#include "board/game_phase.h"
#include "board/undo.h"
#include "overlays_fixture.h"
#include "screens/game_over.h"
#include "screens/game_screen.h"
#include "screens/in_game_menu.h"
#include "screens/scene.h"
#include "shell/keyboard.h"
#include "toolkit/app.h"

namespace {

constexpr int kButtonH = 20;
constexpr float kUndoX = 530, kUndoY = 520;
constexpr int kUndoW = 70;

const char* const kWithUndo =
    "loadMain('pause', 700, 10, 3)\n"
    "loadBack('back', 530, 450, 3)\n"
    "loadUndo('undo', 530, 520, 3)\n";

class UndoTest : public OverlayTest {
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        Load(kWithUndo);
        currentScene = SceneId::Game;
        gamePhase = GamePhase::Idle;
        EmptyBoard();
        ForgetUndo();
    }

    void TearDown() override
    {
        ForgetUndo();
        for (Button* b : {&menuMainButton, &menuBackButton, &menuUndoButton}) b->load(nullptr, 0, 0, 0);
        LoadInGameMenu((dir + "/absent.pak").c_str(), (dir + "/absent.lua").c_str());
        gameOverLoaded = gameOverActive = false;
        OverlayTest::TearDown();
    }

    void Load(const std::string& script)
    {
        const std::vector<Picture> pictures = {{"pause", 3, 20, kButtonH},
                                               {"back", 3, 60, kButtonH},
                                               {"undo", 3, kUndoW, kButtonH},
                                               {"btn_undo_off", 3, kUndoW + 1, kButtonH}};
        LoadInGameMenu(WritePak("menu.pak", pictures).c_str(), WriteFile("menu.lua", script).c_str());
    }

    // One frame of the game screen with the mouse at (x, y).
    void Frame(float x, float y, bool down, float dt = 1.0f / 60)
    {
        Mouse(x, y, down);
        UpdateShortcutKeys();
        UpdateGameScreen(dt);
    }
    void ClickAt(float x, float y)
    {
        Frame(x, y, true);
        Frame(x, y, false);
    }
    void ClickCell(int column, int row) { ClickAt(CellCenterX(column), CellCenterY(row)); }
    void ClickUndo() { ClickAt(kUndoX + kUndoW / 2.0f, kUndoY + kButtonH / 2.0f); }
    // Frames off the board until the ball has landed and the game is idle.
    void Land()
    {
        for (int i = 0; i < 600 && gamePhase == GamePhase::Moving; ++i) Frame(790, 590, false);
        ASSERT_NE(gamePhase, GamePhase::Moving);
    }
    void CtrlZ()
    {
        Key(HGEK_CTRL, true);
        Key(HGEK_A + ('Z' - 'A'), true);
        Frame(790, 590, false);
        Key(HGEK_A + ('Z' - 'A'), false);
        Key(HGEK_CTRL, false);
        Frame(790, 590, false);
    }

    // The game as the player sees it, the clock aside.
    static std::string Game()
    {
        std::string dump = DumpBoardJsonFields();
        return dump.substr(0, dump.find("\"clock\"")) + " phase " + std::to_string(int(gamePhase));
    }
    bool UndoDrawnLit()
    {
        quads.clear();
        RenderInGameMenu();
        const std::vector<std::string> drawn = Drawn();
        const bool lit = std::find(drawn.begin(), drawn.end(), "undo") != drawn.end();
        const bool faded = std::find(drawn.begin(), drawn.end(), "btn_undo_off") != drawn.end();
        EXPECT_NE(lit, faded) << "the undo button is drawn once, lit or faded";
        return lit;
    }

    // A ball at (0, 0) and one elsewhere; the first is sent down to (0, 4):
    // no line, so three new balls come.
    void Board()
    {
        PutBall(0, 0, 1);
        PutBall(6, 6, 2);
        SetBoardScore(40);
    }
};

TEST_F(UndoTest, TheButtonIsThereOnlyWhereTheScriptPlacesIt)
{
    ASSERT_FALSE(menuUndoButton.empty());
    EXPECT_FLOAT_EQ(menuUndoButton.x, kUndoX);
    EXPECT_FLOAT_EQ(menuUndoButton.y, kUndoY);
    EXPECT_EQ(menuUndoButton.frames, 3);

    Load("loadMain('pause', 700, 10, 3)\nloadBack('back', 530, 450, 3)\n");
    EXPECT_TRUE(menuUndoButton.empty());
    quads.clear();
    RenderInGameMenu();
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"pause", "back"}));
}

// Before the first move it is faded and a click on it neither sounds nor
// changes anything; after a move it is lit, takes the move back with the
// button sound, and is faded again: one move only.
TEST_F(UndoTest, AMoveTakenBackGivesTheGameAsItWasBeforeTheClickThatSentIt)
{
    Board();
    EXPECT_FALSE(UndoDrawnLit());
    ClickUndo();
    EXPECT_TRUE(buttonStream->events.empty()) << "a faded button is silent";
    EXPECT_FALSE(CanUndo());

    ClickCell(0, 0);
    const std::string beforeSend = Game();
    const float clockBefore = clockSeconds;
    ClickCell(0, 4);
    ASSERT_EQ(gamePhase, GamePhase::Moving);
    EXPECT_FALSE(UndoDrawnLit()) << "not during a flight";
    Land();
    ASSERT_EQ(gamePhase, GamePhase::Idle);
    const std::string landed = Game();
    ASSERT_NE(landed, beforeSend);
    EXPECT_EQ(board.cells[4 * 10].color, 1);
    EXPECT_TRUE(UndoDrawnLit());

    buttonStream->events.clear();
    ClickUndo();
    EXPECT_EQ(Game(), beforeSend);
    EXPECT_EQ(board.selectedCell, &board.cells[0]) << "the ball sent is selected again";
    EXPECT_EQ(buttonStream->events, (std::vector<std::string>{"repeat0", "pos0", "play"}));
    EXPECT_GT(clockSeconds, clockBefore) << "the clock keeps running";
    EXPECT_FALSE(UndoDrawnLit()) << "one move only";
    ClickUndo();
    EXPECT_EQ(Game(), beforeSend);

    // Undo corrects, it does not deal again: the same move brings the same
    // new balls.
    ClickCell(0, 4);
    Land();
    EXPECT_EQ(Game(), landed);
}

// Ctrl+Z does what the button does, with its sound; during a flight and
// once the game is over it does nothing.
TEST_F(UndoTest, CtrlZTakesTheMoveBackButNotDuringAFlightOrAfterTheEnd)
{
    Board();
    ClickCell(0, 0);
    const std::string beforeSend = Game();
    ClickCell(0, 4);
    ASSERT_EQ(gamePhase, GamePhase::Moving);
    CtrlZ();
    EXPECT_NE(Game(), beforeSend) << "a flight is not taken back";
    Land();

    gameOverLoaded = true;
    gamePhase = GamePhase::GameOver;
    const std::string landed = Game();
    CtrlZ();
    EXPECT_EQ(gamePhase, GamePhase::GameOver);
    EXPECT_EQ(Game(), landed) << "a game that is over stays over";

    gamePhase = GamePhase::Idle;
    buttonStream->events.clear();
    CtrlZ();
    EXPECT_EQ(Game(), beforeSend);
    EXPECT_EQ(buttonStream->events, (std::vector<std::string>{"repeat0", "pos0", "play"}));
}

// By keys: Tab from the board comes to the back button first and then to
// undo, whose Enter is its click; faded, Enter there does nothing.
TEST_F(UndoTest, TheRingComesToUndoAfterBack)
{
    auto tap = [&](int key) {
        Key(key, true);
        Frame(790, 590, false);
        Key(key, false);
        Frame(790, 590, false);
    };
    Board();
    Frame(790, 590, false);
    tap(HGEK_TAB);
    tap(HGEK_TAB);
    ASSERT_TRUE(InGameMenuHasKeys());
    const std::string idle = Game();
    tap(HGEK_ENTER);
    EXPECT_EQ(Game(), idle) << "nothing to take back yet";
    EXPECT_EQ(currentScene, SceneId::Game) << "the ring was not on the back button";
    HideInGameMenuFocus();

    ClickCell(0, 0);
    const std::string beforeSend = Game();
    ClickCell(0, 4);
    Land();
    ASSERT_NE(Game(), beforeSend);
    tap(HGEK_TAB);
    tap(HGEK_TAB);
    buttonStream->events.clear();
    tap(HGEK_ENTER);
    EXPECT_EQ(Game(), beforeSend);
    EXPECT_EQ(buttonStream->events, (std::vector<std::string>{"repeat0", "pos0", "play"}));
    HideInGameMenuFocus();
}

// A new game has nothing to take back.
TEST_F(UndoTest, ANewBoardForgetsTheMove)
{
    Board();
    ClickCell(0, 0);
    ClickCell(0, 4);
    Land();
    ASSERT_TRUE(CanUndo());
    CreateBoard(10, 10);
    EXPECT_FALSE(CanUndo());
}

}  // namespace

// The help picture: loaded on its first frame and drawn from the next one,
// closed by a press anywhere, back to where it was opened.
#include <ostream>
#include <string>

#include "board/board.h"
#include "board/game_phase.h"
#include "overlays_fixture.h"
#include "screens/game_over.h"
#include "screens/game_screen.h"
#include "screens/help_screen.h"
#include "screens/navigator.h"
#include "screens/scene.h"
#include "shell/shell.h"
#include "toolkit/app.h"

namespace {

constexpr int kHelpW = 64, kHelpH = 48;

class HelpTest : public OverlayTest {
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        ResetHelpScreen(WritePicture("help.bmp", kHelpW, kHelpH).c_str());
    }

    void TearDown() override
    {
        ResetHelpScreen();
        gameOverLoaded = false;
        OverlayTest::TearDown();
    }
};

TEST_F(HelpTest, FirstFrameIsBlankThenThePictureFillsFromTheCorner)
{
    RenderHelpScreen();
    EXPECT_TRUE(quads.empty()) << "the first frame only loads the picture";
    for (int frame = 0; frame < 2; ++frame) {
        quads.clear();
        RenderHelpScreen();
        ASSERT_EQ(quads.size(), 1u);
        const hgeQuad& q = quads[0];
        EXPECT_FLOAT_EQ(q.v[0].x, 0);
        EXPECT_FLOAT_EQ(q.v[0].y, 0);
        EXPECT_FLOAT_EQ(q.v[2].x, kHelpW);
        EXPECT_FLOAT_EQ(q.v[2].y, kHelpH);
        // The whole picture, whatever size its texture was given.
        EXPECT_FLOAT_EQ(q.v[0].tx, 0);
        EXPECT_FLOAT_EQ(q.v[0].ty, 0);
        EXPECT_FLOAT_EQ(q.v[2].tx * hge->Texture_GetWidth(q.tex), kHelpW);
        EXPECT_FLOAT_EQ(q.v[2].ty * hge->Texture_GetHeight(q.tex), kHelpH);
    }
}

// A missing picture leaves the white clear; a press still closes.
TEST_F(HelpTest, MissingPictureDrawsNothingAndStillCloses)
{
    ResetHelpScreen((dir + "/no-help.png").c_str());
    currentScene = SceneId::Help;
    helpReturnScene = SceneId::StartMenu;
    for (int frame = 0; frame < 3; ++frame) RenderHelpScreen();
    EXPECT_TRUE(quads.empty());
    Mouse(300, 200, true);
    UpdateHelpScreen();
    EXPECT_EQ(currentScene, SceneId::StartMenu);
}

struct ReturnCase {
    const char* name;
    SceneId scene;
    GamePhase phase;
};

std::ostream& operator<<(std::ostream& os, const ReturnCase& c) { return os << c.name; }

class HelpReturnTest : public HelpTest, public ::testing::WithParamInterface<ReturnCase> {};

// Only a new press closes: not the release of the click that opened it,
// nor a held button. It returns to the stored scene and phase, and a
// stored GameOver runs the game-over entry step again.
TEST_P(HelpReturnTest, APressReturnsWhereItWasOpened)
{
    const ReturnCase& c = GetParam();
    helpReturnScene = c.scene;
    helpReturnPhase = c.phase;
    currentScene = c.scene == SceneId::Game ? SceneId::Game : SceneId::Help;
    gamePhase = c.scene == SceneId::Game ? GamePhase::HelpOpen : c.phase;
    const SceneId openScene = currentScene;
    const GamePhase openPhase = gamePhase;
    gameOverLoaded = true;
    SetBoardScore(0);  // no place in the default table

    Mouse(610, 470, true);
    Mouse(610, 470, false);  // the release that opened the picture
    UpdateHelpScreen();
    Mouse(20, 20, false);
    UpdateHelpScreen();
    EXPECT_EQ(currentScene, openScene);
    EXPECT_EQ(gamePhase, openPhase);
    EXPECT_FALSE(gameOverActive);

    Mouse(20, 20, true);
    UpdateHelpScreen();
    EXPECT_EQ(currentScene, c.scene);
    EXPECT_EQ(gamePhase, c.phase);
    EXPECT_EQ(gameOverActive, c.phase == GamePhase::GameOver);
    EXPECT_FALSE(scoreQualifies);
}

INSTANTIATE_TEST_SUITE_P(Help, HelpReturnTest,
                         ::testing::Values(ReturnCase{"StartMenu", SceneId::StartMenu, GamePhase::Idle},
                                           ReturnCase{"StartMenuAfterALostGame", SceneId::StartMenu,
                                                      GamePhase::GameOver},
                                           ReturnCase{"IdleGame", SceneId::Game, GamePhase::Idle},
                                           ReturnCase{"Flight", SceneId::Game, GamePhase::Moving},
                                           ReturnCase{"PausedGame", SceneId::Game, GamePhase::MenuOpen},
                                           ReturnCase{"EndedGame", SceneId::Game, GamePhase::GameOver}),
                         [](const auto& info) { return std::string(info.param.name); });

// Opened in flight from the game: only the picture is drawn, the ball
// waits in the air, and after the press the flight goes on to its cell.
TEST_F(HelpTest, AFlightWaitsUnderThePictureAndGoesOn)
{
    const float dt = 1.0f / 60;
    EmptyBoard();
    PutBall(0, 9, 2);
    const BoardCell& start = board.cells[90];
    const BoardCell& target = board.cells[99];
    Mouse(start.x, start.y, true);
    UpdateGameScreen(dt);
    Mouse(target.x, target.y, false);
    UpdateGameScreen(dt);
    Mouse(target.x, target.y, true);
    UpdateGameScreen(dt);
    ASSERT_EQ(gamePhase, GamePhase::Moving);
    UpdateGameScreen(dt);

    helpReturnScene = currentScene;
    helpReturnPhase = gamePhase;
    gamePhase = GamePhase::HelpOpen;
    const float x = board.movingBall.x;
    for (int frame = 0; frame < 60; ++frame) {
        Mouse(target.x, target.y, false);
        UpdateGameScreen(dt);
        RenderGameScreen();
    }
    EXPECT_FLOAT_EQ(board.movingBall.x, x);
    ASSERT_FALSE(quads.empty());
    for (const hgeQuad& q : quads) EXPECT_EQ(hge->Texture_GetWidth(q.tex, true), kHelpW) << "only the picture";

    Mouse(target.x, target.y, true);
    UpdateGameScreen(dt);
    EXPECT_EQ(gamePhase, GamePhase::Moving);
    EXPECT_EQ(currentScene, SceneId::Game);
    for (int frame = 0; frame < 120 && gamePhase == GamePhase::Moving; ++frame) UpdateGameScreen(dt);
    EXPECT_EQ(gamePhase, GamePhase::Idle);
    EXPECT_EQ(target.color, 2);
}

// The scene switch draws only the picture and hands it the presses.
TEST_F(HelpTest, TheSceneSwitchRunsThePicture)
{
    currentScene = SceneId::Help;
    helpReturnScene = SceneId::StartMenu;
    RenderScene();
    RenderScene();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(hge->Texture_GetWidth(quads[0].tex, true), kHelpW);
    Mouse(5, 5, true);
    UpdateScene(0.01f);
    EXPECT_EQ(currentScene, SceneId::StartMenu);
}

}  // namespace

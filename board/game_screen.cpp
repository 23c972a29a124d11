#include "board/game_screen.h"

#include <cmath>
#include <string>

#include "board/board.h"
#include "board/clock.h"
#include "board/game_phase.h"
#include "board/rules.h"
#include "engine/hge.h"
#include "platform/lua_script.h"
#include "screens/game_over.h"
#include "screens/in_game_menu.h"
#include "screens/number_display.h"
#include "screens/settings_screen.h"
#include "shell/help_screen.h"
#include "shell/app.h"
#include "shell/input_state.h"
#include "toolkit/animation.h"
#include "toolkit/resource_manager.h"

namespace {

// Created at start-up and kept for the whole run.
ResourceManager* backgroundResources = nullptr;
Animation* background = nullptr;
NumberDisplay scoreDigits;
int scorePosX = 0;
int scorePosY = 0;

// A layout global as a whole number, truncated toward zero; unset globals
// read 0 and values no screen can hold are pinned.
int ReadPosition(lua_State* L, const char* name) {
    const double value = ScriptGlobalNumber(L, name);
    if (std::isnan(value)) return 0;
    if (value > 1.0e6) return 1000000;
    if (value < -1.0e6) return -1000000;
    return static_cast<int>(value);
}

// The in-game buttons (back, help, settings, save) belong to the in-game
// menu. These two are the game screen's only places that drive and draw
// them.
void UpdateInGameButtons() { UpdateInGameMenu(); }
void RenderInGameButtons() { RenderInGameMenu(); }

void RenderBallInFlight() {
    const BoardCell& ball = board.movingBall;
    if (ball.animation) ball.animation->render(ball.x, ball.y);
}

// Background, balls, the ball in flight, score and the in-game buttons.
// A flight can be under the pause or the settings panel: it stays visible
// there instead of vanishing until the panel closes.
void RenderBoardView() {
    RenderGameBackground();
    RenderBalls();
    RenderBallInFlight();
    RenderScore();
    RenderInGameButtons();
}

}  // namespace

void LoadGameBackground(const char* resourceScriptPath, const char* layoutScriptPath) {
    // A second load (tests, tools) replaces the first; at start-up there is
    // nothing to replace.
    delete background;
    background = nullptr;
    scoreDigits.make(nullptr);
    delete backgroundResources;
    backgroundResources = new ResourceManager(resourceScriptPath);

    scorePosX = 0;
    scorePosY = 0;
    lua_State* L = OpenScriptState();
    if (L) {
        RunScriptFile(L, layoutScriptPath);
        BeginReadingGlobals(L);
    }

    if (Animation* back = backgroundResources->getAnimation("back")) background = new Animation(*back);
    if (Animation* digits = backgroundResources->getAnimation("number")) scoreDigits.make(digits);

    if (L) {
        scorePosX = ReadPosition(L, "score_posx");
        scorePosY = ReadPosition(L, "score_posy");
        CloseScriptState(L);
    }
}

void LoadGameBackground() {
    // The path buffer is reused by the next call.
    const std::string resources = hge->Resource_MakePath("res/game-back.pak");
    const std::string layout = hge->Resource_MakePath("script/game-back.luac");
    LoadGameBackground(resources.c_str(), layout.c_str());
}

void UpdateGameScreen(float dt) {
    UpdateBallAnimations(dt);

    switch (gamePhase) {
    case GamePhase::Idle:
        if (inputState.pressed(HGEK_LBUTTON)) BoardClick(inputState.mouseX, inputState.mouseY);
        UpdateInGameButtons();
        AdvanceClock(dt);
        break;
    case GamePhase::Moving:
        // The board takes no clicks while a ball flies; the buttons still work.
        MoveStep(dt);
        UpdateInGameButtons();
        AdvanceClock(dt);
        break;
    case GamePhase::MenuOpen:
        // Paused: only the menu runs; the board and the clock stand still.
        UpdateInGameButtons();
        break;
    case GamePhase::HelpOpen:
        UpdateHelpScreen();
        break;
    case GamePhase::SettingsOpen:
        UpdateSettingsScreen();
        break;
    case GamePhase::GameOver:
        if (gameOverActive) UpdateGameOverScreen();
        break;
    case GamePhase::NameEntry:
        // The name-entry box's update goes here once it exists.
        break;
    }

    // The highlight follows the mouse whatever is open on top.
    UpdateHover(inputState.mouseX, inputState.mouseY);
}

void RenderGameScreen() {
    switch (gamePhase) {
    case GamePhase::Idle:
    case GamePhase::MenuOpen:
        RenderBoardView();
        RenderGameClock();
        break;
    case GamePhase::Moving:
        RenderBoardView();
        RenderGameClock();
        break;
    case GamePhase::HelpOpen:
        RenderHelpScreen();
        break;
    case GamePhase::SettingsOpen:
        RenderBoardView();
        RenderSettingsScreen();
        RenderGameClock();
        break;
    case GamePhase::GameOver:
        RenderBoardView();
        RenderGameOverPanel();
        RenderGameClock();
        break;
    case GamePhase::NameEntry:
        RenderBoardView();
        RenderGameClock();
        // The name-entry box is drawn here, over everything, once it exists.
        break;
    }
}

void RenderGameBackground() {
    if (background) background->render(0, 0);
}

void RenderScore() { scoreDigits.render(board.score, scorePosX, scorePosY); }

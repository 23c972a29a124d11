#include "screens/game_screen.h"

#include <cmath>
#include <initializer_list>
#include <string>

#include "audio/sound_bank.h"
#include "board/board.h"
#include "board/board_cursor.h"
#include "board/clock.h"
#include "board/feedback.h"
#include "board/game_phase.h"
#include "board/hint_mark.h"
#include "board/rules.h"
#include "engine/hge.h"
#include "platform/lua_script.h"
#include "scores/name_entry.h"
#include "screens/game_over.h"
#include "screens/help_screen.h"
#include "screens/in_game_menu.h"
#include "screens/layout_script.h"
#include "screens/navigator.h"
#include "screens/settings_screen.h"
#include "toolkit/animation.h"
#include "toolkit/app.h"
#include "toolkit/input_state.h"
#include "toolkit/number_display.h"
#include "toolkit/resource_manager.h"

namespace {

// Created at start-up and kept for the whole run.
ResourceManager* backgroundResources = nullptr;
Animation* background = nullptr;
NumberDisplay scoreDigits;
int scorePosX = 0;
int scorePosY = 0;
// The header's slot: the next balls when they are shown, the emblem
// otherwise.
Animation* emblem = nullptr;
int nextPosX = 0;
int nextPosY = 0;
int nextStep = 0;
constexpr float kNextBallSize = 24;  // on screen, pixels

// A layout global as a whole number; unset globals read 0.
int ReadPosition(lua_State* L, const char* name) { return WholeScreenNumber(ScriptGlobalNumber(L, name)); }

// The in-game buttons (back, help, settings, save) belong to the in-game
// menu. These two are the game screen's only places that drive and draw
// them.
void UpdateInGameButtons() { UpdateInGameMenu(); }
void RenderInGameButtons() { RenderInGameMenu(); }

// The keys belong to the name box, or to the buttons while Tab put the
// keyboard's ring on them.
bool BoardKeysTaken() { return TextBoxHasKeyboard() || InGameMenuHasKeys(); }

void RenderBallInFlight()
{
    const BoardCell& ball = board.movingBall;
    if (ball.animation) ball.animation->render(ball.x, ball.y);
}

void RenderNextBalls()
{
    if (showNextBalls && board.nextCount > 0) {
        for (int32_t i = 0; i < board.nextCount; ++i) {
            Animation* a = BallAnimation(board.nextColors[i], BallState::Normal);
            if (!a || a->getWidth() <= 0 || a->getHeight() <= 0) continue;
            const float s = kNextBallSize / a->getWidth();
            const float cx = static_cast<float>(nextPosX + i * nextStep);
            const float cy = static_cast<float>(nextPosY);
            const float left = cx - a->hotX * s, top = cy - a->hotY * s;
            a->renderStretched(left, top, left + a->getWidth() * s, top + a->getHeight() * s);
        }
        return;
    }
    if (emblem) {
        const float cx = nextPosX + nextStep;
        emblem->render(cx - emblem->getWidth() / 2 + emblem->hotX, nextPosY - emblem->getHeight() / 2 + emblem->hotY);
    }
}

// Background, balls, the ball in flight, score and the in-game buttons.
// A flight can be under the pause or the settings panel: it stays visible
// there instead of vanishing until the panel closes.
void RenderBoardView()
{
    RenderGameBackground();
    RenderNextBalls();
    RenderBalls();
    RenderBallInFlight();
    RenderFeedback();
    RenderScore();
    RenderInGameButtons();
}

}  // namespace

void LoadGameBackground(const char* resourceScriptPath, const char* layoutScriptPath)
{
    // A second load (tests, tools) replaces the first; at start-up there is
    // nothing to replace.
    delete background;
    background = nullptr;
    delete emblem;
    emblem = nullptr;
    scoreDigits.make(nullptr);
    delete backgroundResources;
    backgroundResources = new ResourceManager(resourceScriptPath);

    scorePosX = 0;
    nextPosX = nextPosY = nextStep = 0;
    scorePosY = 0;
    if (Animation* back = backgroundResources->getAnimation("back")) background = new Animation(*back);
    if (Animation* digits = backgroundResources->getAnimation("number")) scoreDigits.make(digits);
    SetFeedbackDigits(backgroundResources->getAnimation("popup"));
    if (Animation* e = backgroundResources->getAnimation("emblem")) emblem = new Animation(*e);

    RunLayoutScript(layoutScriptPath, {}, [](lua_State* L) {
        scorePosX = ReadPosition(L, "score_posx");
        scorePosY = ReadPosition(L, "score_posy");
        nextPosX = ReadPosition(L, "next_posx");
        nextPosY = ReadPosition(L, "next_posy");
        nextStep = ReadPosition(L, "next_step");
    });
}

namespace {

// Each manager of the pictures the board view can show.
void ForGamePictures(void (ResourceManager::*each)() const)
{
    for (const ResourceManager* m :
         std::initializer_list<const ResourceManager*>{backgroundResources, BallResources(), InGameMenuResources()})
        if (m) (m->*each)();
}

}  // namespace

void PrepareGamePictures() { ForGamePictures(&ResourceManager::prepareTextures); }

void LetGoGamePictures() { ForGamePictures(&ResourceManager::letGoTextures); }

void LoadGameBackground()
{
    LoadGameBackground(GamePath("res/game-back.pak").c_str(), GamePath("script/game-back.luac").c_str());
}

Sound& SoundOf(RuleSound sound)
{
    switch (sound) {
    case RuleSound::Select: return selectSound;
    case RuleSound::Move: return moveSound;
    case RuleSound::CannotMove: return cannotMoveSound;
    case RuleSound::Remove: break;
    }
    return removeSound;
}

void ApplyTurnReport(const TurnReport& report)
{
    NoteTurn(report);
    for (int32_t i = 0; i < report.soundCount; ++i) SoundBank::play(SoundOf(report.sounds[i]), false);
    if (report.flightStarted) Navigate(Outcome::FlightStarted);
    if (report.gameOver) {
        Navigate(Outcome::GameLost);
    } else if (report.turnEnded) {
        Navigate(Outcome::FlightLanded);
    }
}

void AskForGameHint()
{
    if (currentScene != SceneId::Game || gamePhase != GamePhase::Idle) return;
    SoundBank::play(buttonSound, false);
    AskForHint(board.position);
}

TurnReport UpdateBoard(float dt)
{
    UpdateBallAnimations(dt);
    // An emptied board gets new balls as after a move that cleared nothing,
    // once the game is idle again (not under a panel, no ball in flight).
    if (gamePhase == GamePhase::Idle && !FlightInProgress() && TakePendingRefill() && IsBoardEmpty())
        return SpawnBalls();
    return {};
}

TurnReport UpdateGameScreen(float dt)
{
    TurnReport report;
    // Each answer is heard as it comes, before the rest of the frame.
    const auto act = [&report](const TurnReport& step) {
        ApplyTurnReport(step);
        report += step;
    };
    act(UpdateBoard(dt));
    // The board's answers play out unless the game is paused under a panel.
    if (gamePhase == GamePhase::Idle || gamePhase == GamePhase::Moving || gamePhase == GamePhase::GameOver) {
        UpdateFeedback(dt);
        UpdateHint(dt, board.position);
    }

    switch (gamePhase) {
    case GamePhase::Idle:
        if (inputState.pressed(HGEK_LBUTTON)) act(BoardClick(inputState.mouseX, inputState.mouseY));
        act(UpdateBoardCursor(dt, BoardKeysTaken()));
        UpdateInGameButtons();
        AdvanceClock(dt);
        break;
    case GamePhase::Moving:
        // The board takes no clicks while a ball flies; the buttons still work.
        act(MoveStep(dt));
        act(UpdateBoardCursor(dt, BoardKeysTaken()));
        UpdateInGameButtons();
        AdvanceClock(dt);
        break;
    case GamePhase::MenuOpen:
        // Paused: only the menu runs; the board and the clock stand still.
        UpdateInGameButtons();
        break;
    case GamePhase::HelpOpen: UpdateHelpScreen(); break;
    case GamePhase::SettingsOpen: UpdateSettingsScreen(); break;
    case GamePhase::GameOver:
        if (gameOverActive) UpdateGameOverScreen();
        break;
    case GamePhase::NameEntry: UpdateNameEntry(); break;
    }

    // The highlight follows the mouse (or the keyboard's cursor) whatever is
    // open on top.
    float x, y;
    BoardPointer(x, y);
    UpdateHover(x, y);
    return report;
}

void RenderGameScreen()
{
    switch (gamePhase) {
    case GamePhase::Idle:
    case GamePhase::Moving:
        RenderBoardView();
        RenderHint();
        RenderBoardCursor();
        RenderGameClock();
        break;
    case GamePhase::MenuOpen:
        RenderBoardView();
        RenderGameClock();
        break;
    case GamePhase::HelpOpen: RenderHelpScreen(); break;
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
        RenderNameEntry();
        break;
    }
}

void RenderGameBackground()
{
    if (background) background->render(0, 0);
}

void RenderScore() { scoreDigits.render(board.score, scorePosX, scorePosY); }

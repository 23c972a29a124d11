#include "screens/start_menu.h"

#include <string>

#include <luabind/function.hpp>
#include <luabind/scope.hpp>

#include "audio/sound_bank.h"
#include "board/board.h"
#include "board/clock.h"
#include "board/game_phase.h"
#include "platform/settings.h"
#include "platform/system.h"
#include "scores/saved_game.h"
#include "screens/help_screen.h"
#include "screens/in_game_menu.h"
#include "screens/return_points.h"
#include "screens/scene.h"
#include "toolkit/app.h"
#include "toolkit/input_state.h"

ScreenResources startMenuResources;
// Destroyed at exit in the reverse order.
Button startButton;
Button continueButton;
Button setButton;
Button helpButton;
Button moreButton;
Button exitButton;
Button topButton;

namespace {

void LoadBack(const char* name, float x, float y)
{
    startMenuResources.background.load(startMenuResources.animation(name), x, y);
}

// Update order; drawing puts the high-score button before help.
Button* const kUpdateOrder[] = {&startButton, &continueButton, &setButton, &helpButton,
                                &moreButton,  &exitButton,     &topButton};
Button* const kRenderOrder[] = {&startButton, &continueButton, &setButton, &topButton,
                                &helpButton,  &moreButton,     &exitButton};

void OnClick(Button* button)
{
    if (button == &startButton) {
        StartNewGame();
    } else if (button == &continueButton) {
        ChooseAndLoadGame();
    } else if (button == &setButton) {
        RememberReturnPoint(settingsReturnScene, settingsReturnPhase);
        currentScene = SceneId::Settings;
    } else if (button == &helpButton) {
        OpenHelpScreen();
    } else if (button == &moreButton) {
        OpenUrl(GameSettings().homepage.c_str());
    } else if (button == &exitButton) {
        PostQuitMessage(0);
    } else if (button == &topButton) {
        currentScene = SceneId::HighScores;
    }
}

}  // namespace

void LoadStartMenu(const char* resourceScriptPath, const char* layoutScriptPath)
{
    startMenuResources.loadResources(resourceScriptPath, {&startButton, &continueButton, &setButton, &helpButton,
                                                          &moreButton, &exitButton, &topButton});
    RunLayoutScript(layoutScriptPath, [](lua_State* L) {
        // clang-format off
        luabind::module(L)[
            luabind::def("loadStart", &LoadScreenButton<&startMenuResources, &startButton>),
            luabind::def("loadContinue", &LoadScreenButton<&startMenuResources, &continueButton>),
            luabind::def("loadSet", &LoadScreenButton<&startMenuResources, &setButton>),
            luabind::def("loadHelp", &LoadScreenButton<&startMenuResources, &helpButton>),
            luabind::def("loadMore", &LoadScreenButton<&startMenuResources, &moreButton>),
            luabind::def("loadExit", &LoadScreenButton<&startMenuResources, &exitButton>),
            luabind::def("loadTop", &LoadScreenButton<&startMenuResources, &topButton>),
            luabind::def("loadBack", &LoadBack)
        ];
        // clang-format on
    });
}

void LoadStartMenu() { LoadStartMenu(GamePath("res/start.pak").c_str(), GamePath("script/start.luac").c_str()); }

void StartNewGame()
{
    clockSeconds = 0;
    clockMinutes = 0;
    clockHours = 0;
    currentScene = SceneId::Game;
    gamePhase = GamePhase::Idle;
    menuOpen = false;
    SoundBank::stop(startMenuMusic);
    SoundBank::play(backMusic, true);
    CreateBoard(board.columns, board.rows);
    // A new game starts from nothing; the last game's points must not carry
    // over into its display or its high-score entry.
    board.score = 0;
    // The game left unfinished is given up for this one.
    ForgetUnfinishedGame();
}

bool UpdateStartMenu()
{
    UpdateButtons(kUpdateOrder, inputState.mouseX, inputState.mouseY, LeftButtonEdge(), OnClick);
    return false;
}

bool RenderStartMenu()
{
    startMenuResources.background.render();
    for (Button* b : kRenderOrder) b->render();
    return false;
}

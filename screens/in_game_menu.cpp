#include "screens/in_game_menu.h"

#include <string>

#include <luabind/function.hpp>
#include <luabind/scope.hpp>

#include "audio/sound_bank.h"
#include "board/board.h"
#include "board/undo.h"
#include "engine/hge.h"
#include "scores/saved_game.h"
#include "screens/help_screen.h"
#include "screens/return_points.h"
#include "screens/scene.h"
#include "toolkit/animation.h"
#include "toolkit/app.h"
#include "toolkit/input_state.h"
#include "toolkit/sprite.h"

ScreenResources inGameMenuResources;
Button menuMainButton;
Button menuBackButton;
Button menuHelpButton;
Button menuSettingsButton;
Button menuSaveButton;
Button menuUndoButton;

bool menuOpen = false;
GamePhase menuReturnPhase = GamePhase::Idle;

namespace {

// The sign shown over the paused board; a copy of "paused".
LayoutPicture pausedSign;
// The pause button's look while paused (a play sign); the button's own
// state picks the frame.
LayoutPicture resumeLook;
// The undo button's look while there is no move to take back.
LayoutPicture undoOffLook;

// How dark the paused board gets: a translucent night blue.
constexpr DWORD kPausedShade = 0xB0060B1C;
// The shade reaches this far past the cells, over the well they sit in.
constexpr float kShadeMargin = 3;

// Update order: pause first, then back, help, settings, save.
Button* const kButtons[] = {&menuMainButton, &menuBackButton, &menuHelpButton, &menuSettingsButton, &menuSaveButton};

void OnClick(Button* button)
{
    if (button == &menuMainButton) {
        TogglePause();
    } else if (button == &menuBackButton) {
        // The game stays as it is; the start menu leads back into it, in this
        // run or, through Continue, in the next.
        KeepUnfinishedGame();
        currentScene = SceneId::StartMenu;
        SoundBank::play(startMenuMusic, true);
        SoundBank::stop(backMusic);
    } else if (button == &menuHelpButton) {
        OpenHelpScreen();
    } else if (button == &menuSettingsButton) {
        RememberReturnPoint(settingsReturnScene, settingsReturnPhase);
        gamePhase = GamePhase::SettingsOpen;
    } else if (button == &menuSaveButton) {
        ChooseAndSaveGame();
    } else if (button == &menuUndoButton) {
        UndoMove();
    }
}

// The board's rectangle on screen, from its cell geometry.
void BoardRect(float& x0, float& y0, float& x1, float& y1)
{
    x0 = kCellOriginX - kCellWidth / 2;
    y0 = kCellOriginY - kCellHeight / 2;
    x1 = x0 + board.columns * kCellWidth;
    y1 = y0 + board.rows * kCellHeight;
}

void RenderPausedBoard()
{
    float x0, y0, x1, y1;
    BoardRect(x0, y0, x1, y1);
    x0 -= kShadeMargin;
    y0 -= kShadeMargin;
    x1 += kShadeMargin;
    y1 += kShadeMargin;

    RenderFilledRect(x0, y0, x1, y1, kPausedShade);

    // The sign sits in the middle of the board.
    if (Animation* sign = pausedSign.animation.get()) {
        const float left = (x0 + x1 - sign->getWidth()) / 2;
        const float top = (y0 + y1 - sign->getHeight()) / 2;
        sign->render(left + sign->hotX, top + sign->hotY);
    }
}

}  // namespace

void LoadInGameMenu(const char* resourceScriptPath, const char* layoutScriptPath)
{
    inGameMenuResources.loadResources(
        resourceScriptPath,
        {&menuMainButton, &menuBackButton, &menuHelpButton, &menuSettingsButton, &menuSaveButton, &menuUndoButton},
        {&pausedSign, &undoOffLook});
    RunLayoutScript(layoutScriptPath, [](lua_State* L) {
        // clang-format off
        luabind::module(L)[
            luabind::def("loadMain", &LoadScreenButton<&inGameMenuResources, &menuMainButton>),
            luabind::def("loadBack", &LoadScreenButton<&inGameMenuResources, &menuBackButton>),
            luabind::def("loadHelp", &LoadScreenButton<&inGameMenuResources, &menuHelpButton>),
            luabind::def("loadSet", &LoadScreenButton<&inGameMenuResources, &menuSettingsButton>),
            luabind::def("loadSave", &LoadScreenButton<&inGameMenuResources, &menuSaveButton>),
            luabind::def("loadUndo", &LoadScreenButton<&inGameMenuResources, &menuUndoButton>)
        ];
        // clang-format on
    });
    pausedSign.load(inGameMenuResources.animation("paused"), 0, 0);
    resumeLook.load(inGameMenuResources.animation("btn_resume"), 0, 0);
    undoOffLook.load(inGameMenuResources.animation("btn_undo_off"), 0, 0);
}

void LoadInGameMenu() { LoadInGameMenu(GamePath("res/menu.pak").c_str(), GamePath("script/menu.luac").c_str()); }

void TogglePause()
{
    if (!menuOpen) {
        menuOpen = true;
        menuReturnPhase = gamePhase;
        gamePhase = GamePhase::MenuOpen;
        return;
    }
    menuOpen = false;
    ReturnTo(currentScene, menuReturnPhase);
}

bool UpdateInGameMenu()
{
    UpdateButtons(kButtons, inputState.mouseX, inputState.mouseY, LeftButtonEdge(), OnClick);
    // Undo takes part only while there is a move to take back: faded, it
    // neither lights up nor sounds.
    static Button* const undo[] = {&menuUndoButton};
    if (CanUndo()) {
        UpdateButtons(undo, inputState.mouseX, inputState.mouseY, LeftButtonEdge(), OnClick);
    } else {
        menuUndoButton.state = ButtonState::Normal;
        menuUndoButton.armed = false;
    }
    return false;
}

void UndoKey()
{
    if (!CanUndo()) return;
    SoundBank::play(buttonSound, false);
    UndoMove();
}

bool RenderInGameMenu()
{
    const bool paused = gamePhase == GamePhase::MenuOpen;
    if (paused) RenderPausedBoard();
    for (Button* b : kButtons) b->render(b == &menuMainButton && paused ? resumeLook.animation.get() : nullptr);
    menuUndoButton.render(CanUndo() ? nullptr : undoOffLook.animation.get());
    return false;
}

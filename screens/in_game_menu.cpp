#include "screens/in_game_menu.h"

#include <string>

#include <luabind/function.hpp>
#include <luabind/scope.hpp>

#include "audio/sound_bank.h"
#include "board/board.h"
#include "board/board_cursor.h"
#include "board/undo.h"
#include "engine/hge.h"
#include "scores/saved_game.h"
#include "screens/game_screen.h"
#include "screens/key_focus.h"
#include "screens/navigator.h"
#include "screens/notice.h"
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
Button menuHintButton;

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
Button* const kButtons[] = {&menuMainButton,     &menuBackButton, &menuHelpButton,
                            &menuSettingsButton, &menuSaveButton, &menuHintButton};

// The keyboard's order: the column beside the board top to bottom, then the
// pause button. During play Tab brings the ring here from the board and
// takes it back past either end; arrows stay the board's.
Button* const kFocusOrder[] = {&menuSaveButton, &menuSettingsButton, &menuHelpButton, &menuBackButton,
                               &menuUndoButton, &menuHintButton,     &menuMainButton};
KeyFocus menuFocus;

// The save button's answer on the board: the file's name, for a while.
void SaveWithNotice()
{
    std::string path;
    if (!ChooseAndSaveGame(path)) return;
    const size_t slash = path.find_last_of('/');
    const float x0 = kCellOriginX - kCellWidth / 2, y0 = kCellOriginY - kCellHeight / 2;
    ShowNotice("Saved", slash == std::string::npos ? path : path.substr(slash + 1), x0 + board.columns * kCellWidth / 2,
               y0 + board.rows * kCellHeight - 60, 3);
}

void OnClick(Button* button)
{
    if (button == &menuMainButton) {
        Navigate(Outcome::PauseToggled);
    } else if (button == &menuBackButton) {
        menuFocus.hide();
        // The game stays as it is; the start menu leads back into it, in this
        // run or, through Continue, in the next.
        KeepUnfinishedGame();
        Navigate(Outcome::GameLeft);
    } else if (button == &menuHelpButton) {
        Navigate(Outcome::HelpOpened);
    } else if (button == &menuSettingsButton) {
        Navigate(Outcome::GameSettingsOpened);
    } else if (button == &menuSaveButton) {
        SaveWithNotice();
    } else if (button == &menuUndoButton) {
        UndoMove();
    } else if (button == &menuHintButton) {
        AskForGameHint();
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
    menuFocus.hide();
    inGameMenuResources.loadResources(resourceScriptPath,
                                      {&menuMainButton, &menuBackButton, &menuHelpButton, &menuSettingsButton,
                                       &menuSaveButton, &menuUndoButton, &menuHintButton},
                                      {&pausedSign, &undoOffLook});
    RunLayoutScript(layoutScriptPath, [](lua_State* L) {
        // clang-format off
        luabind::module(L)[
            luabind::def("loadMain", &LoadScreenButton<&inGameMenuResources, &menuMainButton>),
            luabind::def("loadBack", &LoadScreenButton<&inGameMenuResources, &menuBackButton>),
            luabind::def("loadHelp", &LoadScreenButton<&inGameMenuResources, &menuHelpButton>),
            luabind::def("loadSet", &LoadScreenButton<&inGameMenuResources, &menuSettingsButton>),
            luabind::def("loadSave", &LoadScreenButton<&inGameMenuResources, &menuSaveButton>),
            luabind::def("loadUndo", &LoadScreenButton<&inGameMenuResources, &menuUndoButton>),
            luabind::def("loadHint", &LoadScreenButton<&inGameMenuResources, &menuHintButton>)
        ];
        // clang-format on
    });
    pausedSign.load(inGameMenuResources.animation("paused"), 0, 0);
    resumeLook.load(inGameMenuResources.animation("btn_resume"), 0, 0);
    undoOffLook.load(inGameMenuResources.animation("btn_undo_off"), 0, 0);
}

void LoadInGameMenu() { LoadInGameMenu(GamePath("res/menu.pak").c_str(), GamePath("script/menu.luac").c_str()); }

void UpdateInGameMenu()
{
    const bool paused = gamePhase == GamePhase::MenuOpen;
    KeyFocus::Options options;
    // While paused the buttons are all there is; in play the arrows move the
    // board's cursor and Tab alone comes here.
    options.arrowsShow = paused;
    options.tabLeaves = !paused;
    const bool before = menuFocus.visible();
    const ButtonPointer pointer = menuFocus.update(kFocusOrder, options);
    if (menuFocus.visible() && !before) boardCursor.visible = false;
    if (menuFocus.leftByTab()) ShowBoardCursor();
    UpdateButtons(kButtons, pointer.x, pointer.y, pointer.edge, OnClick);
    // Undo takes part only while there is a move to take back: faded, it
    // neither lights up nor sounds.
    static Button* const undo[] = {&menuUndoButton};
    if (CanUndo()) {
        UpdateButtons(undo, pointer.x, pointer.y, pointer.edge, OnClick);
    } else {
        menuUndoButton.state = ButtonState::Normal;
        menuUndoButton.armed = false;
    }
}

const ResourceManager* InGameMenuResources() { return inGameMenuResources.manager; }

void UndoKey()
{
    if (!CanUndo()) return;
    SoundBank::play(buttonSound, false);
    UndoMove();
}

bool InGameMenuHasKeys() { return menuFocus.visible(); }

void HideInGameMenuFocus() { menuFocus.hide(); }

void RenderInGameMenu()
{
    const bool paused = gamePhase == GamePhase::MenuOpen;
    if (paused) RenderPausedBoard();
    for (Button* b : kButtons) b->render(b == &menuMainButton && paused ? resumeLook.animation.get() : nullptr);
    menuUndoButton.render(CanUndo() ? nullptr : undoOffLook.animation.get());
    // The ring shows over the board's buttons only while they take keys.
    if (gamePhase == GamePhase::Idle || gamePhase == GamePhase::Moving || paused) menuFocus.render();
}

/*
 * Maps newly pressed keys to the same outcomes as the screens' buttons. UpdateShortcutKeys handles
 * at most one key per call, trying Escape, F1, H and Ctrl+Z in that order. What Escape and F1 do
 * depends on the scene and, within a game, on the phase. The input state must already be updated
 * for the frame, or presses would be seen late.
 */
#include "shell/keyboard.h"

#include "audio/sound_bank.h"
#include "board/game_phase.h"
#include "platform/system.h"
#include "scores/name_entry.h"
#include "screens/game_over.h"
#include "screens/game_screen.h"
#include "screens/in_game_menu.h"
#include "screens/navigator.h"
#include "screens/settings_screen.h"
#include "toolkit/input_state.h"

namespace {

// Relies on the engine's letter codes being consecutive, which puts Z 25 after A.
constexpr int kKeyZ = HGEK_A + ('Z' - 'A');

// In these phases the in-game buttons are live, so their keys are too.
bool InGameMenuLive()
{
    // MenuOpen is included so that the key that paused the game can also resume it.
    return gamePhase == GamePhase::Idle || gamePhase == GamePhase::Moving || gamePhase == GamePhase::MenuOpen;
}

void OnEscape()
{
    switch (currentScene) {
    case SceneId::Help: Navigate(Outcome::HelpClosed); break;
    case SceneId::Settings: CloseSettingsScreen(); break;
    case SceneId::HighScores: Navigate(Outcome::HighScoresClosed); break;
    // The exit button's way out, there even when a damaged menu has no
    // buttons.
    case SceneId::StartMenu: PostQuitMessage(0); break;
    case SceneId::Game:
        // A phase that matches none of these branches ignores Escape.
        if (gamePhase == GamePhase::HelpOpen) {
            Navigate(Outcome::HelpClosed);
        } else if (gamePhase == GamePhase::SettingsOpen) {
            CloseSettingsScreen();
        } else if (gamePhase == GamePhase::GameOver) {
            LeaveGameOver();
        } else if (InGameMenuLive()) {
            // The pause button's own action, with its sound.
            SoundBank::play(buttonSound, false);
            Navigate(Outcome::PauseToggled);
        }
        break;
    }
}

void OnHelpKey()
{
    // Help can be a scene of its own or a phase within a game, and F1 has to recognise both in
    // order to close it.
    bool helpShowing =
        currentScene == SceneId::Help || (currentScene == SceneId::Game && gamePhase == GamePhase::HelpOpen);
    if (helpShowing) {
        Navigate(Outcome::HelpClosed);
    } else if (currentScene == SceneId::StartMenu || (currentScene == SceneId::Game && InGameMenuLive())) {
        SoundBank::play(buttonSound, false);
        Navigate(Outcome::HelpOpened);
    }
}

}  // namespace

void UpdateShortcutKeys()
{
    // While the text box has the keyboard, no shortcut runs, Escape included; otherwise typing an
    // H in a name would also ask for a hint.
    if (TextBoxHasKeyboard()) return;
    if (inputState.pressed(HGEK_ESCAPE))
        OnEscape();
    else if (inputState.pressed(HGEK_F1))
        OnHelpKey();
    else if (inputState.pressed(HGEK_A + ('H' - 'A')) && !inputState.keys[HGEK_CTRL] && !inputState.keys[HGEK_ALT])
        AskForGameHint();
    else if (inputState.pressed(kKeyZ) && inputState.keys[HGEK_CTRL] && currentScene == SceneId::Game)
        UndoKey();
}

#include "screens/navigator.h"

#include "audio/sound_bank.h"
#include "scores/name_entry.h"
#include "screens/game_over.h"
#include "screens/game_screen.h"
#include "screens/help_screen.h"
#include "screens/start_menu.h"

SceneId currentScene = SceneId::StartMenu;

SceneId helpReturnScene = SceneId::StartMenu;
GamePhase helpReturnPhase = GamePhase::Idle;
SceneId settingsReturnScene = SceneId::StartMenu;
GamePhase settingsReturnPhase = GamePhase::Idle;

bool menuOpen = false;
GamePhase menuReturnPhase = GamePhase::Idle;

namespace {

void RememberReturnPoint(SceneId& returnScene, GamePhase& returnPhase)
{
    returnScene = currentScene;
    returnPhase = gamePhase;
}

// Back to a stored scene and phase. A game that was over gets its game-over
// panel ready again, as every panel closing on GameOver does.
void ReturnTo(SceneId scene, GamePhase phase)
{
    gamePhase = phase;
    if (gamePhase == GamePhase::GameOver) EnterGameOver();
    currentScene = scene;
}

// A game on the board, new or loaded; a pause from the game before has
// nothing to return to.
void BeginGame(GamePhase phase)
{
    currentScene = SceneId::Game;
    gamePhase = phase;
    menuOpen = false;
    menuReturnPhase = GamePhase::Idle;
    // The two screens share no picture, and each picture is a large share
    // of the game's memory: the one left lets go of its own.
    LetGoStartMenuPictures();
    PrepareGamePictures();
}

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

}  // namespace

void Navigate(Outcome outcome)
{
    switch (outcome) {
    case Outcome::NewGameStarted:
        BeginGame(GamePhase::Idle);
        SoundBank::stop(startMenuMusic);
        SoundBank::play(backMusic, true);
        break;
    // A loaded game keeps whatever music was playing.
    case Outcome::SavedGameLoaded: BeginGame(GamePhase::Idle); break;
    case Outcome::SavedFlightLoaded: BeginGame(GamePhase::Moving); break;
    case Outcome::GameLeft:
        // The game stays as it is (or over); the start menu leads back into
        // it, or a new or loaded game leaves it.
        currentScene = SceneId::StartMenu;
        LetGoGamePictures();
        SoundBank::play(startMenuMusic, true);
        SoundBank::stop(backMusic);
        break;
    case Outcome::HelpOpened:
        ShowFirstHelpPage();
        RememberReturnPoint(helpReturnScene, helpReturnPhase);
        if (currentScene == SceneId::Game)
            gamePhase = GamePhase::HelpOpen;
        else
            currentScene = SceneId::Help;
        break;
    case Outcome::HelpClosed: ReturnTo(helpReturnScene, helpReturnPhase); break;
    // Each settings button opens its own kind, whatever else the same click
    // did before (a start button under it has already begun a game).
    case Outcome::SettingsOpened:
        RememberReturnPoint(settingsReturnScene, settingsReturnPhase);
        currentScene = SceneId::Settings;
        break;
    case Outcome::GameSettingsOpened:
        RememberReturnPoint(settingsReturnScene, settingsReturnPhase);
        gamePhase = GamePhase::SettingsOpen;
        break;
    case Outcome::SettingsClosed: ReturnTo(settingsReturnScene, settingsReturnPhase); break;
    case Outcome::HighScoresOpened: currentScene = SceneId::HighScores; break;
    case Outcome::HighScoresClosed: currentScene = SceneId::StartMenu; break;
    case Outcome::PauseToggled: TogglePause(); break;
    case Outcome::NameEntryOpened:
        gamePhase = GamePhase::NameEntry;
        EnterNameEntry();
        break;
    case Outcome::FlightStarted: gamePhase = GamePhase::Moving; break;
    case Outcome::FlightLanded: gamePhase = GamePhase::Idle; break;
    case Outcome::GameLost:
        gamePhase = GamePhase::GameOver;
        EnterGameOver();
        break;
    }
}

// Where a screen's outcome leads. Screens and panels only say what happened
// (a game was started, a panel closed, the pause button was pressed, ...);
// this is the one place that turns that into a change of `currentScene` or
// `gamePhase`, with the music that goes with it and the return points of the
// help picture, the settings panel and the pause.
#pragma once

#include "board/game_phase.h"
#include "screens/scene.h"

enum class Outcome {
    NewGameStarted,     // the start menu's start button: a fresh board
    SavedGameLoaded,    // a saved game is on the board, resting
    SavedFlightLoaded,  // a saved game is on the board with a ball in flight
    GameLeft,           // back to the start menu, the game kept as it is
    HelpOpened,         // over the start menu as a scene, inside a game as a phase
    HelpClosed,
    SettingsOpened,      // the start menu's button: the settings scene
    GameSettingsOpened,  // the in-game button: the panel over the board
    SettingsClosed,
    HighScoresOpened,
    HighScoresClosed,
    PauseToggled,
    NameEntryOpened,  // the game-over panel's save button, with a place won
    FlightStarted,    // a ball took off
    FlightLanded,     // a turn ended and the board takes clicks again
    GameLost,         // a turn ended with the board full
};

void Navigate(Outcome outcome);

// Where the help picture and the settings panel go back to when they close:
// the scene and game phase of the moment they were opened.
extern SceneId helpReturnScene;
extern GamePhase helpReturnPhase;
extern SceneId settingsReturnScene;
extern GamePhase settingsReturnPhase;

// Whether the game is paused (phase MenuOpen); a new or loaded game starts
// with it off.
extern bool menuOpen;
// The phase the pause replaced, restored when it ends.
extern GamePhase menuReturnPhase;

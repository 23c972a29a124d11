// The game screen's sub-state while the scene is SceneId::Game.
#pragma once

#include <cstdint>

enum class GamePhase : int32_t {
    Idle = 0,
    GameOver = 3,
    Moving = 4,
    MenuOpen = 5,
    HelpOpen = 6,
    SettingsOpen = 7,
    NameEntry = 8,
};

// GamePhase::Idle at start; changed only by the navigator
// (screens/navigator.h), from what the screens and the rules report.
extern GamePhase gamePhase;

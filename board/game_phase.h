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

extern GamePhase gamePhase;  // GamePhase::Idle at start

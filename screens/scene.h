// The top-level scene switch.
#pragma once

#include <cstdint>

enum class SceneId : int32_t {
    StartMenu = 2,
    Game = 3,
    Help = 4,
    Settings = 5,
    HighScores = 6,
};

extern SceneId currentScene;  // SceneId::StartMenu at start

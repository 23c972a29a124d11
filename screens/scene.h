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

// SceneId::StartMenu at start; changed only by the navigator
// (screens/navigator.h), which also holds it.
extern SceneId currentScene;

// Where the help picture and the settings panel go back to when they close.
// Whoever opens one of them stores the scene and game phase of that moment.
#pragma once

#include "board/game_phase.h"
#include "screens/scene.h"

extern SceneId helpReturnScene;
extern GamePhase helpReturnPhase;
extern SceneId settingsReturnScene;
extern GamePhase settingsReturnPhase;

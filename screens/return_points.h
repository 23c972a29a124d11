// Where the help picture and the settings panel go back to when they close.
// Whoever opens one of them stores the scene and game phase of that moment in
// its pair; closing goes back there by the one return step.
#pragma once

#include "board/game_phase.h"
#include "screens/scene.h"

extern SceneId helpReturnScene;
extern GamePhase helpReturnPhase;
extern SceneId settingsReturnScene;
extern GamePhase settingsReturnPhase;

// Stores the current scene and phase in an overlay's pair.
void RememberReturnPoint(SceneId& returnScene, GamePhase& returnPhase);
// Back to a stored scene and phase. A game that was over gets its game-over
// panel ready again (EnterGameOver), as every panel closing on GameOver does.
void ReturnTo(SceneId scene, GamePhase phase);

/*
 * Holds the return points of help and settings, and the two steps that store and restore them.
 */
#include "screens/return_points.h"

#include "screens/game_over.h"

SceneId helpReturnScene = SceneId::StartMenu;
GamePhase helpReturnPhase = GamePhase::Idle;
SceneId settingsReturnScene = SceneId::StartMenu;
GamePhase settingsReturnPhase = GamePhase::Idle;

void RememberReturnPoint(SceneId& returnScene, GamePhase& returnPhase)
{
    returnScene = currentScene;
    returnPhase = gamePhase;
}

void ReturnTo(SceneId scene, GamePhase phase)
{
    gamePhase = phase;
    // Runs with the phase already set but the scene not yet switched.
    if (gamePhase == GamePhase::GameOver) EnterGameOver();
    currentScene = scene;
}

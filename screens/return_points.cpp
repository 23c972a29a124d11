#include "screens/return_points.h"

SceneId helpReturnScene = SceneId::StartMenu;
GamePhase helpReturnPhase = GamePhase::Idle;
SceneId settingsReturnScene = SceneId::StartMenu;
GamePhase settingsReturnPhase = GamePhase::Idle;

/*
 * Holds the current scene, which is the start menu at first.
 */
#include "screens/scene.h"

SceneId currentScene = SceneId::StartMenu;

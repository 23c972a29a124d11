/*
 * Defines the shared engine pointer, null at first, and the current scene.
 */
#include "shell/app.h"

#include "shell/scene.h"

HGE* hge = nullptr;
SceneId currentScene = SceneId::StartMenu;

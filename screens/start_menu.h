// The first screen: a background and seven buttons (new game, continue,
// settings, help, the maker's web page, exit, high scores). Also drawn under
// the settings panel and the high-score table.
#pragma once

#include "screens/button.h"
#include "screens/layout_script.h"

// Manager of "res/start.pak" and the background that loadBack places.
extern ScreenResources startMenuResources;
extern Button startButton;
extern Button continueButton;
extern Button setButton;
extern Button helpButton;
extern Button moreButton;
extern Button exitButton;
extern Button topButton;

// Reads "res/start.pak", then runs "script/start.luac" with the loaders
// loadStart, loadContinue, loadSet, loadHelp, loadMore, loadExit, loadTop
// (name, x, y, frames) and loadBack (name, x, y).
void LoadStartMenu();
// The same with both paths given (already absolute).
void LoadStartMenu(const char* resourceScriptPath, const char* layoutScriptPath);

// The scene update while the scene is SceneId::StartMenu: drives the buttons
// from the left mouse button and carries out the clicked ones' actions.
void UpdateStartMenu();
void RenderStartMenu();
// The menu's pictures off the renderer until next drawn, when a game begins:
// it shows none of them.
void LetGoStartMenuPictures();

// The start button's action: resets the clock, the score and the phase,
// switches to the game music and builds a new board of the current size.
void StartNewGame();

// The row of buttons over the board during a game: back to the start menu,
// help, settings and save, plus the round pause button beside the clock.
#pragma once

#include "board/game_phase.h"
#include "screens/button.h"
#include "screens/layout_script.h"

// Manager of "res/menu.pak"; besides the buttons it holds the "paused"
// sign shown over the board while the game is paused.
extern ScreenResources inGameMenuResources;
extern Button menuMainButton;  // pause / resume
extern Button menuBackButton;
extern Button menuHelpButton;
extern Button menuSettingsButton;
extern Button menuSaveButton;
// Takes the last move back; only where the layout script places it
// (loadUndo), and drawn faded while there is nothing to take back.
extern Button menuUndoButton;
// Asks for the engine's move; only where the layout script places it
// (loadHint).
extern Button menuHintButton;

// Reads "res/menu.pak", then runs "script/menu.luac" with the loaders
// loadMain, loadBack, loadHelp, loadSet, loadSave, loadUndo and loadHint
// (name, x, y, frames); the undo button's faded look is "btn_undo_off".
void LoadInGameMenu();
// The same with both paths given (already absolute).
void LoadInGameMenu(const char* resourceScriptPath, const char* layoutScriptPath);

// Drives the five buttons from the left mouse button and carries out the
// clicked ones' actions. The game screen calls it in Idle, Moving and
// MenuOpen.
void UpdateInGameMenu();
// Whether the keyboard's ring is on these buttons: then the board's cursor
// takes no keys.
bool InGameMenuHasKeys();
// A new game starts with the keys on the board.
void HideInGameMenuFocus();
// Draws the pause button and the other four; while paused, first dims the
// board and shows the "paused" sign over it.
void RenderInGameMenu();
// The menu's pictures; null before they load.
const ResourceManager* InGameMenuResources();
// Ctrl+Z: the undo button's action with its sound, when a move can be taken
// back; nothing otherwise.
void UndoKey();

// The game-over panel drawn over the board when a game ends: a card that
// tells whether the final score earns a place in the high-score table, the
// final score, a button back to the start menu and, for a score that earns a
// place, a button that leads to the name entry.
#pragma once

#include "screens/button.h"
#include "screens/layout_script.h"
#include "toolkit/number_display.h"

// Manager of "res/game-fail.pak".
extern ScreenResources gameOverResources;
extern LayoutPicture gameOverTitle;      // loadFail
extern LayoutPicture qualifyingCard;     // loadFailback
extern LayoutPicture nonQualifyingCard;  // loadFailback1
// Where both cards are drawn; the later of their loaders sets it.
extern float gameOverPanelX, gameOverPanelY;
extern Button saveButton;
extern Button backButton;
extern NumberDisplay finalScoreDigits;

extern bool gameOverLoaded;  // the panel has been loaded (once per run)
extern bool gameOverActive;  // a game has ended; the panel takes clicks
extern bool scoreQualifies;  // the final score earns a place in the table

// Reads "res/game-fail.pak", runs "script/game-fail.luac" with loadFail,
// loadFailback, loadFailback1 (name, x, y), loadSave and loadBack (name, x,
// y, frames), and makes the final-score digits from "number".
void LoadGameOverScreen();
// The same with both paths given (already absolute).
void LoadGameOverScreen(const char* resourceScriptPath, const char* layoutScriptPath);

// When a game ends, and whenever a panel that closes restores the phase
// GameOver: loads the panel on first use, marks it active and decides again
// whether the final score earns a place in the high-score table.
void EnterGameOver();

// The panel's buttons: back returns to the start menu and its music; save,
// only for a score that earns a place, opens the name entry.
// The back button's action, for Escape: a panel whose script gave it no
// back button cannot hold the player.
void LeaveGameOver();

void UpdateGameOverScreen();
// The card for the outcome, the save button when the score earns a place,
// the final score at (350, 293) and the back button.
void RenderGameOverPanel();

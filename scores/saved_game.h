// Saving a game in progress to a file the player chooses, and reading it
// back. The file is a flat little-endian image of the board, the ball in
// flight and the clock: score, columns, rows (int32); the cells row by row,
// each x, y (float32), state, colour (int32); inFlight (int32), and when it
// is 1 the ball's x, y, colour, state, both velocities, the number of
// waypoints N and the waypoints' x, y; then the clock's seconds, minutes and
// hours as whole numbers (int32). A 10 by 10 game is 1628 bytes without a
// ball in flight and 1656 + 8 N bytes with one.
#pragma once

#include <string>

#include "platform/file_chooser.h"

// The path last chosen in either file dialog, as the file system spells it.
// Empty at start and never cleared, so each dialog opens at the last choice.
extern std::string gameFileName;
// Whether gameFileDialog has been filled in (on the first use of a dialog).
extern bool gameFileDialogReady;
// The dialogs' set-up: over the game window, the filter "Tavorine(*.tvr)",
// the default extension "tvr".
extern FileDialogSetup gameFileDialog;

// The in-game menu's save button: asks for a file (the frame loop waits
// while the dialog is open) and saves the game to it; a cancelled dialog
// saves nothing.
void ChooseAndSaveGame();
// The same, telling whether a file was written and which.
bool ChooseAndSaveGame(std::string& savedPath);
// The start menu's continue button: asks for a saved game and loads it; a
// cancelled dialog loads nothing. With an unfinished game kept, the chooser
// opens on it.
void ChooseAndLoadGame();

// Writes the game to path without ever leaving a damaged file there: the old
// file is replaced only once the new one is complete. On failure the player
// is told (ShowGameMessage) and false is returned.
bool SaveGameFile(const char* path);

// Reads a saved game and, only when the whole file checks out, makes it the
// game in progress: the board (path search bound to the new cells,
// vanishing balls vanishing again, the selected ball selected), the ball in
// flight (phase Moving) or none (phase Idle), the clock, the game scene, the
// pause off. Music, the return slots and the game-over panel stay as they
// were. A file that is not a saved game (or cannot be read) changes nothing
// and the player is told; false is returned.
bool LoadGameFile(const char* path);

// The unfinished game: a game in progress that the player leaves (the Back
// button, closing the window, the session ending) is kept in the saved-game
// format at $XDG_STATE_HOME/tavorine/unfinished.tvr, where Continue's chooser
// opens. Empty when the folder cannot be made.
std::string UnfinishedGamePath();
// A game is in progress while the scene is the game and it is not over.
bool GameInProgress();
// Writes the game in progress there, whole or not at all; a failure is
// logged only (the player is on the way out). True when written.
bool KeepUnfinishedGame();
// Removes it: a new game or a game over leaves nothing to resume.
void ForgetUnfinishedGame();

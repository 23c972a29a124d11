// Saving a game in progress to a file the player chooses.
#pragma once

// Asks for a file and writes the game to it; the frame loop waits while the
// dialog is open.
void ChooseAndSaveGame();

// The game-over panel drawn over the board when a game ends.
#pragma once

// Loads the panel on first use, marks it active and decides again whether
// the final score earns a place in the high-score table.
void EnterGameOver();

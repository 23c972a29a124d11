#include "scores/saved_game.h"

// Saved games are not written yet: the save button does nothing.
void ChooseAndSaveGame() {}

#include "screens/game_over.h"

// The panel itself comes with the game-over screen; until then a finished
// game only changes the phase.
void EnterGameOver() {}

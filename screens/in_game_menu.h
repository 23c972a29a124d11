// The row of buttons over the board during a game.
#pragma once

// Whether the in-game menu is open; a new game starts with it closed.
extern bool menuOpen;

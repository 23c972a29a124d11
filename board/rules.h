// The rules of a turn on the board the player sees: the clicks, the flight
// in pixels, landing, lines and new balls. Each plays the rule on the game's
// position (position.h), brings the board's view in line and says what
// happened; the game screen turns that into sounds, the board's feedback,
// the phase of the game and the game-over panel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/position.h"

// Left-button press on the board in the idle phase: selects a ball, or sends
// the selected ball to the clicked empty cell when a free path joins them.
TurnReport BoardClick(float mx, float my);
// Room for the moves on a board of this many cells, made now rather than in
// the first move.
void ReserveMoves(std::size_t cells);
// Turns the position's new flight into the ball in flight: its picture, its
// place and speed, and the turns it makes in pixels.
void StartMove();
// Advances the ball in flight; lands it at the end of its path.
TurnReport MoveStep(float dt);
// Marks every line of five or more through the cell as vanishing and scores
// it; ballsRemoved is 0 when no line was found.
TurnReport ClearLines(int32_t column, int32_t row);
// Places up to three new balls; the game is over when they filled the last
// free cells without completing a line.
TurnReport SpawnBalls();
bool IsBoardEmpty();
// No move is left and none is coming: every cell holds a ball, none of them
// vanishing, and no ball is in flight.
bool IsBoardStuck();

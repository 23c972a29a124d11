// The rules of a turn: selecting, moving, landing, clearing lines, scoring
// and placing new balls.
#pragma once

#include <cstdint>
#include <functional>

struct Sound;

// Left-button press on the board in the idle phase: selects a ball, or sends
// the selected ball to the clicked empty cell when a free path joins them.
void BoardClick(float mx, float my);
// Turns the path just found into the flight of the selected ball.
void StartMove();
// Advances the ball in flight; lands it at the end of its path.
void MoveStep(float dt);
// Marks every line of five or more through the cell as vanishing and scores
// it; true when at least one line was found.
bool ClearLines(int32_t column, int32_t row);
// Places up to three new balls; ends the game when they filled the last
// free cells without completing a line.
void SpawnBalls();
bool IsBoardEmpty();

// Hooks for tests: every sound the rules start, as it is started.
namespace boardtest {
void SetSoundObserver(std::function<void(const Sound&)> observer);
}

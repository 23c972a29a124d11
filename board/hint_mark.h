// The hint the player asks for (the H key, the hint button): the engine's
// move is worked out away from the frame, then the ball and its target are
// marked for a moment. Asking never touches the game's random numbers.
#pragma once

#include <cstdint>

#include "board/position.h"

// How long the mark shows, in seconds.
constexpr float kHintSeconds = 3.0f;

// Asks for a hint on this position; asked again while one is on its way or
// showing, puts it away instead.
void AskForHint(const Position& position);
// Takes the engine's answer once it is there (in drive runs, always on the
// frame after the ask, so that scripts repeat) and ages the mark. The mark
// goes as soon as the balls are no longer where they were when it was asked
// for: the player has moved.
void UpdateHint(float dt, const Position& position);
// Rings around the ball and its target, pulsing.
void RenderHint();
// Forgets any hint (a new or loaded board).
void ClearHint();
// The marked ball and target while the mark shows.
bool ShownHint(int32_t& from, int32_t& to);

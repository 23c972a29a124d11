// One move taken back: the game as it stood just before the click that sent
// a ball (board, score, selection, next colours and the random numbers) is
// kept until the next such click, and can be gone back to once. The clock is
// not part of it and keeps running.
#pragma once

#include <cstddef>

#include "board/position.h"

// Keeps the game as it stood before a ball was sent as the one to go back
// to; the rules call it as the ball leaves.
void KeepUndoPoint(const Position& before);
// A move can be taken back now: one was kept and the game is idle (no ball
// in flight, not over, not paused or under a panel).
bool CanUndo();
// Goes back to the kept game and forgets it; nothing when CanUndo is false.
// True when it went back.
bool UndoMove();
// Nothing to take back any more (a new or loaded game).
void ForgetUndo();
// Room for a board of this many cells, made now rather than in the first
// move.
void ReserveUndo(std::size_t cells);

/*
 * Defines the one phase variable that the game screen switches on.
 */
#include "board/game_phase.h"

GamePhase gamePhase = GamePhase::Idle;

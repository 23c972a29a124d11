// A move suggestion for the player: the move a strong player would make in
// a position. It sees only what the player sees (the balls, and the next
// colours while the preview shows them) and draws the new balls it imagines
// from a generator of its own, so asking never changes the game.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "board/position.h"

struct HintMove {
    int32_t from = -1;  // cell index of the ball
    int32_t to = -1;    // cell index of the target
    bool valid() const { return from >= 0 && to >= 0; }
};

class HintEngine {
public:
    explicit HintEngine(uint32_t seed = 1u);
    // The suggested move; invalid when no ball can move (or a flight is under
    // way). The preview's colours are used when it shows all three.
    HintMove Choose(const Position& position);

    // How many spawns are imagined for each of the best candidates.
    int samples = 10;
    // How many candidates, best by a first look, are weighed with spawns.
    int candidates = 20;

private:
    std::mt19937 random_;
};

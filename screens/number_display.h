// Draws a non-negative integer with a digit animation whose frames 0..9
// picture the digits, most significant digit first, left to right.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "toolkit/animation.h"

class NumberDisplay {
public:
    NumberDisplay() = default;
    ~NumberDisplay();
    NumberDisplay(const NumberDisplay&) = delete;
    NumberDisplay& operator=(const NumberDisplay&) = delete;

    // Takes a private copy of the digit animation; the distance between
    // digits is its frame width truncated to whole pixels. A null source
    // leaves the display drawing nothing.
    void make(const Animation* source);
    // (x, y): where the first digit's hotspot goes. Draws nothing until made.
    void render(int32_t value, int32_t x, int32_t y);

    std::unique_ptr<Animation> animation;
    std::array<int32_t, 32> digits{};  // scratch for splitting a value
    int32_t advance = 0;
};

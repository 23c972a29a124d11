// Draws a non-negative integer with the frames 0..9 of a digit animation.
#pragma once

#include <cstdint>
#include <memory>

class Animation;

class NumberDisplay {
public:
    NumberDisplay();
    ~NumberDisplay();
    NumberDisplay(const NumberDisplay&) = delete;
    NumberDisplay& operator=(const NumberDisplay&) = delete;

    // The display gets its own copy of source; a null source leaves it empty.
    void make(const Animation* source);
    // Most significant digit first, the first digit's hotspot at (x, y).
    void render(int32_t value, int32_t x, int32_t y);

    // Back to empty: draws nothing until made again.
    void clear() { make(nullptr); }
    bool empty() const { return animation == nullptr; }
    int32_t getAdvance() const { return advance; }

private:
    Animation* animation = nullptr;
    std::unique_ptr<int32_t[]> digits;  // 32 entries: a 32-bit value has at most 10
    int32_t advance = 0;
};

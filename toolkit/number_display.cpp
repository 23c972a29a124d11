/*
 * Draws a number by stepping one private copy of a digit animation to the frame of each digit in
 * turn. Until make has been given a source, render draws nothing.
 */
#include "toolkit/number_display.h"

#include "toolkit/animation.h"

namespace {
constexpr int kDigitSlots = 32;
}

NumberDisplay::NumberDisplay() : digits(new int32_t[kDigitSlots]) {}

NumberDisplay::~NumberDisplay() { delete animation; }

void NumberDisplay::make(const Animation* source)
{
    delete animation;
    animation = source ? new Animation(*source) : nullptr;
    // Whole pixels: a frame 12.5 wide advances by 12.
    advance = animation ? static_cast<int32_t>(animation->getWidth()) : 0;
}

void NumberDisplay::render(int32_t value, int32_t x, int32_t y)
{
    if (!animation) return;
    if (value <= 0) {
        // Negative values never reach a display; draw them as 0 rather than
        // indexing outside the digit frames.
        animation->setFrame(0);
        animation->render(static_cast<float>(x), static_cast<float>(y));
        return;
    }
    int count = 0;
    for (int i = 0; i < kDigitSlots; ++i) digits[i] = -1;
    // Digits come out lowest first: 407 fills 7, 0, 4, and the loop below walks back to draw 4, 0,
    // 7.
    while (value > 0 && count < kDigitSlots) {
        digits[count++] = value % 10;
        value /= 10;
    }
    for (int i = count - 1; i >= 0; --i) {
        animation->setFrame(digits[i]);
        animation->render(static_cast<float>(x), static_cast<float>(y));
        x += advance;
    }
}

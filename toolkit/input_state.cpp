/*
 * Saves the old keys before reading new ones, so presses, releases and sideways mouse travel
 * compare two successive updates.
 */
#include "toolkit/input_state.h"

#include <cstring>

#include "toolkit/app.h"

InputState inputState;

void InputState::update()
{
    std::memcpy(prevKeys, keys, sizeof keys);
    for (int code = 0; code < 256; ++code) keys[code] = hge->Input_GetKeyState(code);
    float x = 0.0f;
    float y = 0.0f;
    hge->Input_GetMousePos(&x, &y);
    mouseDX = x - mouseX;
    mouseX = x;
    mouseY = y;
}

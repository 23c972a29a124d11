// Keys as the X server reports them, for the input method: SDL's key events
// carry neither the X key code nor the keysym nor the modifier state that
// IBus needs.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

struct X11Key {
    bool press = false;
    uint32_t keysym = 0;
    uint32_t keycode = 0;  // evdev's: the X key code - 8
    uint32_t state = 0;    // X modifier mask
    std::string text;      // UTF-8 the key types without an input method; empty for none
};

// The key of an SDL_SYSWMEVENT that is an X KeyPress or KeyRelease.
bool X11KeyFromEvent(const SDL_Event& e, X11Key& key);
// Whether the window is an X11 window.
bool IsX11Window(SDL_Window* window);

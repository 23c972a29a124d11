// The per-frame snapshot of keyboard and mouse that every screen reads.
#pragma once

struct InputState {
    bool keys[256];
    bool prevKeys[256];
    float mouseX;
    float mouseY;
    float mouseDX;

    // Once per frame, before the scene update.
    void update();

    // Went down / up in this frame (key code 1 is the left mouse button).
    bool pressed(int key) const { return keys[key & 0xFF] && !prevKeys[key & 0xFF]; }
    bool released(int key) const { return !keys[key & 0xFF] && prevKeys[key & 0xFF]; }
};

extern InputState inputState;  // zeroed by static initialisation

// Keyboard focus over a screen's buttons. The first arrow key or Tab shows a
// ring on the first button; arrows and Tab / Shift+Tab move it; Enter or
// Space press and release the focused button exactly as the left mouse
// button would over its middle, so the screen's own click handling (sounds,
// scene changes) runs unchanged. Moving or clicking the mouse hides the ring.
#pragma once

#include <cstddef>

#include "screens/button.h"

// What a screen's buttons see this frame: the mouse, or the focused button's
// middle with the key's edge.
struct ButtonPointer {
    float x, y;
    ButtonEdge edge;
};

// How a screen's keys treat the ring.
struct KeyFocusOptions {
    // The first arrow key shows the ring (off where arrows belong to
    // something else until Tab brings the ring up, as on the board).
    bool arrowsShow = true;
    // Left and Right move the ring (off where they adjust the focused
    // button, as the settings panel's knobs).
    bool leftRightMove = true;
    // Tab past the last button (Shift+Tab before the first) hides the
    // ring instead of wrapping, handing the keys back (see leftByTab).
    bool tabLeaves = false;
};

class KeyFocus {
public:
    // Outside the class so that a default argument below may build one.
    using Options = KeyFocusOptions;

    // Reads this frame's keys over the buttons in focus order (empty ones
    // are skipped) and gives the pointer for UpdateButtons.
    ButtonPointer update(Button* const* order, std::size_t count, const Options& options);
    template <std::size_t N>
    ButtonPointer update(Button* const (&order)[N], const Options& options = Options())
    {
        return update(order, N, options);
    }

    // The ring around the focused button, when it shows.
    void render() const;

    // Shows the ring on the first usable button (the last with fromEnd).
    void showOn(Button* const* order, std::size_t count, bool fromEnd);
    void hide();
    bool visible() const { return visible_ && focused_; }
    Button* focused() const { return visible() ? focused_ : nullptr; }
    // True for the frame in which Tab took the ring past either end.
    bool leftByTab() const { return leftByTab_; }

    // A key that stands for a button (Enter for OK): pressed this frame, it
    // presses b as the mouse would, and its release later releases b.
    bool pressWithKey(int key, Button* b, ButtonPointer& pointer);
    // The release of the key that pressed a button, due this frame.
    bool releaseHeld(Button* const* order, std::size_t count, ButtonPointer& pointer);

private:
    Button* focused_ = nullptr;
    Button* held_ = nullptr;  // pressed by Enter or Space, its release due
    int heldKey_ = 0;
    bool visible_ = false;
    bool leftByTab_ = false;
    float lastMouseX_ = -1e9f, lastMouseY_ = -1e9f;
};

// Draws a focus ring around a rectangle (a button's, or a knob's).
void RenderFocusRing(float left, float top, float right, float bottom);

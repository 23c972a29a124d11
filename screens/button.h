// A clickable picture whose animation frame shows its state. Screens drive
// their buttons from the left mouse button's edges: press on the press edge,
// release on the release edge (a true result is a click), hover otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "toolkit/animation.h"

enum class ButtonState : int32_t {
    Normal = 0,
    Hover = 1,
    Pressed = 2,
};

class Button {
public:
    Button() = default;
    ~Button();
    Button(const Button&) = delete;
    Button& operator=(const Button&) = delete;

    // Takes a private copy of source (a screen's shared animation) drawn at
    // (x, y); the hit area is the copy's frame from there. frames (1..4) is
    // how many frames picture the states. A null source (a name the screen's
    // resources lack) leaves the button empty.
    void load(const Animation* source, int frames, float x, float y);

    // On the press edge: true when the point is inside; arms the button and
    // plays the button sound.
    bool press(float mx, float my);
    // On the release edge: true is a click (release inside after a press
    // that began inside).
    bool release(float mx, float my);
    // In frames without an edge: true when the point is inside. A pressed
    // button keeps looking pressed until the release.
    bool hover(float mx, float my);
    void render();
    // The same, in another look of the same frames (a switch that is on, a
    // pause button while paused); a null look draws the button's own.
    void render(Animation* look);

    // An empty button is skipped by all four operations above.
    bool empty() const { return !animation; }
    // Closed on all four sides: a point on the border is inside.
    bool contains(float mx, float my) const;

    // The frame that render() shows for the current state, -1 for none.
    int frameForState() const;

    std::unique_ptr<Animation> animation;  // private copy; none until loaded
    float x = 0, y = 0;
    float right = 0, bottom = 0;
    int frames = 0;
    ButtonState state = ButtonState::Normal;
    bool armed = false;  // a press began inside, its release not seen yet
};

// The left mouse button's edge in a frame, from the input snapshot.
enum class ButtonEdge { None, Press, Release };
ButtonEdge LeftButtonEdge();

// One frame of a screen's buttons, in the given order: on the press edge
// each one's press, on the release edge each one's release, calling onClick
// for a click at once (before the next button is released), otherwise each
// one's hover.
void UpdateButtons(Button* const* buttons, std::size_t count, float mx, float my, ButtonEdge edge,
                   const std::function<void(Button*)>& onClick = {});
template <std::size_t N>
void UpdateButtons(Button* const (&buttons)[N], float mx, float my, ButtonEdge edge,
                   const std::function<void(Button*)>& onClick = {})
{
    UpdateButtons(buttons, N, mx, my, edge, onClick);
}

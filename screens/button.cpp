/*
 * Turns mouse edges into button states, clicks and animation frames. LeftButtonEdge reads the
 * frame's edge, UpdateButtons hands it to press, release or hover, and those set the state that
 * render later turns into a frame. A click takes two calls: a press inside sets armed, and a later
 * release inside reads it and clears it.
 */
#include "screens/button.h"

#include "audio/sound_bank.h"
#include "engine/hge.h"
#include "toolkit/input_state.h"

Button::~Button() = default;

void Button::load(const Animation* source, int frameCount, float left, float top)
{
    // The old rectangle and frame count stay behind; press, release, hover and render test empty()
    // before they would use them.
    if (!source) {
        animation.reset();
        state = ButtonState::Normal;
        armed = false;
        return;
    }
    animation = std::make_unique<Animation>(*source);
    frames = frameCount;
    x = left;
    y = top;
    right = x + animation->getWidth();
    bottom = y + animation->getHeight();
}

bool Button::contains(float mx, float my) const { return mx >= x && mx <= right && my >= y && my <= bottom; }

bool Button::press(float mx, float my)
{
    if (empty()) return false;
    if (contains(mx, my)) {
        state = ButtonState::Pressed;
        armed = true;
        SoundBank::play(buttonSound, false);
        return true;
    }
    // A press elsewhere disarms, so dragging onto the button and letting go there is no click.
    armed = false;
    return false;
}

bool Button::release(float mx, float my)
{
    if (empty()) return false;
    if (contains(mx, my)) {
        state = ButtonState::Hover;
        bool click = armed;
        armed = false;
        return click;
    }
    state = ButtonState::Normal;
    armed = false;
    return false;
}

bool Button::hover(float mx, float my)
{
    if (empty()) return false;
    bool inside = contains(mx, my);
    // Pressed outlasts the pointer leaving the button; release is what ends it.
    if (state != ButtonState::Pressed) state = inside ? ButtonState::Hover : ButtonState::Normal;
    return inside;
}

int Button::frameForState() const
{
    // With two frames there is no pressed picture: a pressed button shows
    // the normal one.
    static const int table[4][3] = {
        {0, 0, 0},
        {0, 1, 0},
        {0, 1, 2},
        {0, 1, 2},
    };
    if (frames < 1 || frames > 4) return -1;
    int s = static_cast<int>(state);
    if (s < 0 || s > 2) return -1;
    // Rows are frame counts, columns states: Pressed gives table[2][2] = 2 with three frames, but
    // table[1][2] = 0 with two.
    return table[frames - 1][s];
}

void Button::render() { render(nullptr); }

void Button::render(Animation* look)
{
    if (empty()) return;
    Animation* shown = look ? look : animation.get();
    int frame = frameForState();
    if (frame >= 0) shown->setFrame(frame);
    shown->render(x, y);
}

ButtonEdge LeftButtonEdge()
{
    if (inputState.pressed(HGEK_LBUTTON)) return ButtonEdge::Press;
    if (inputState.released(HGEK_LBUTTON)) return ButtonEdge::Release;
    return ButtonEdge::None;
}

void UpdateButtons(Button* const* buttons, std::size_t count, float mx, float my, ButtonEdge edge,
                   const std::function<void(Button*)>& onClick)
{
    for (std::size_t i = 0; i < count; ++i) {
        Button* b = buttons[i];
        switch (edge) {
        case ButtonEdge::Press: b->press(mx, my); break;
        case ButtonEdge::Release:
            // release stands first in the condition so that the state settles even without an
            // onClick.
            if (b->release(mx, my) && onClick) onClick(b);
            break;
        case ButtonEdge::None: b->hover(mx, my); break;
        }
    }
}

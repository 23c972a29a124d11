/*
 * Turns keyboard input into the same pointer position and button edge that the mouse supplies, so
 * a screen's buttons need one click path. An update starts from the mouse, lets a due key release
 * replace it, then acts on at most one key: a ring step or a press. A press stays remembered with
 * its key until an update sees that key released, so updates must keep running for the button to
 * get its release.
 */
#include "screens/key_focus.h"

#include "engine/hge.h"
#include "toolkit/input_state.h"
#include "toolkit/sprite.h"

namespace {

bool Usable(const Button* b) { return b && !b->empty(); }

// The index of b in order, or -1.
int IndexOf(Button* const* order, std::size_t count, const Button* b)
{
    for (std::size_t i = 0; i < count; ++i)
        if (order[i] == b) return static_cast<int>(i);
    return -1;
}

// The next usable button from index `from` in direction step, or -1 past the
// end; wraps unless `wrap` is off.
int Next(Button* const* order, std::size_t count, int from, int step, bool wrap)
{
    const int n = static_cast<int>(count);
    // Counting up to n brings a wrapping search back to its start, so a lone usable button keeps
    // the ring.
    for (int k = 1; k <= n; ++k) {
        int i = from + step * k;
        if (i < 0 || i >= n) {
            if (!wrap) return -1;
            // The remainder of a negative number is negative, hence the added n: with n = 7, -1
            // becomes 6 and 7 becomes 0.
            i = ((i % n) + n) % n;
        }
        if (Usable(order[i])) return i;
    }
    return -1;
}

}  // namespace

void KeyFocus::showOn(Button* const* order, std::size_t count, bool fromEnd)
{
    // Starts one place outside the list, so the first step lands on index 0 or count - 1.
    const int start = fromEnd ? static_cast<int>(count) : -1;
    const int i = Next(order, count, start, fromEnd ? -1 : 1, false);
    focused_ = i >= 0 ? order[i] : nullptr;
    visible_ = focused_ != nullptr;
}

void KeyFocus::hide() { visible_ = false; }

ButtonPointer KeyFocus::update(Button* const* order, std::size_t count, const Options& options)
{
    ButtonPointer pointer{inputState.mouseX, inputState.mouseY, LeftButtonEdge()};
    leftByTab_ = false;

    // The mouse takes over as soon as it moves or clicks.
    const bool moved = lastMouseX_ > -1e8f && (inputState.mouseX != lastMouseX_ || inputState.mouseY != lastMouseY_);
    lastMouseX_ = inputState.mouseX;
    lastMouseY_ = inputState.mouseY;
    if (moved || pointer.edge == ButtonEdge::Press) visible_ = false;

    // While a key holds a button, the ring cannot move and no second key press starts.
    if (releaseHeld(order, count, pointer) || held_) return pointer;

    // Guarantees that the index looked up for the step below is not -1.
    if (visible_ && (!Usable(focused_) || IndexOf(order, count, focused_) < 0)) visible_ = false;

    const bool shift = inputState.keys[HGEK_SHIFT];
    int step = 0;
    bool tab = false;
    if (inputState.pressed(HGEK_TAB)) {
        step = shift ? -1 : 1;
        tab = true;
    } else if (inputState.pressed(HGEK_DOWN) || (options.leftRightMove && inputState.pressed(HGEK_RIGHT))) {
        step = 1;
    } else if (inputState.pressed(HGEK_UP) || (options.leftRightMove && inputState.pressed(HGEK_LEFT))) {
        step = -1;
    }

    if (step != 0) {
        if (!visible_) {
            // The first key only brings the ring up.
            if (tab || options.arrowsShow) showOn(order, count, tab && step < 0);
        } else {
            const int i = Next(order, count, IndexOf(order, count, focused_), step, !(tab && options.tabLeaves));
            if (i >= 0) {
                focused_ = order[i];
            } else {
                // Only Tab with tabLeaves gets here: a wrapping search finds at least the focused
                // button, already known to be usable.
                visible_ = false;
                leftByTab_ = true;
            }
        }
        return pointer;
    }

    for (int key : {HGEK_ENTER, HGEK_SPACE}) {
        if (!inputState.pressed(key)) continue;
        if (!visible_) {
            if (options.arrowsShow) showOn(order, count, false);
            return pointer;
        }
        pressWithKey(key, focused_, pointer);
        return pointer;
    }
    return pointer;
}

bool KeyFocus::pressWithKey(int key, Button* b, ButtonPointer& pointer)
{
    if (held_ || !Usable(b) || !inputState.pressed(key)) return false;
    held_ = b;
    heldKey_ = key;
    pointer = {(b->x + b->right) / 2, (b->y + b->bottom) / 2, ButtonEdge::Press};
    return true;
}

bool KeyFocus::releaseHeld(Button* const* order, std::size_t count, ButtonPointer& pointer)
{
    // A key's press is released by the same key, wherever the ring went.
    if (!held_ || !inputState.released(heldKey_)) return false;
    Button* b = held_;
    // Cleared before the check, so a button that has since been emptied or dropped from the order
    // cannot keep the keys blocked.
    held_ = nullptr;
    if (IndexOf(order, count, b) < 0 || !Usable(b)) return false;
    pointer = {(b->x + b->right) / 2, (b->y + b->bottom) / 2, ButtonEdge::Release};
    return true;
}

void KeyFocus::render() const
{
    if (!visible()) return;
    RenderFocusRing(focused_->x, focused_->y, focused_->right, focused_->bottom);
}

void RenderFocusRing(float left, float top, float right, float bottom)
{
    // A dark rim under a gold line, like the board's cursor, so the ring
    // reads on light and dark pictures alike.
    constexpr float kGap = 3, kDark = 5, kGold = 3;
    const float l = left - kGap, t = top - kGap, r = right + kGap, b = bottom + kGap;
    // The side strips stop short of the top and bottom ones, so a translucent colour is not laid
    // twice at the corners.
    auto frame = [](float l, float t, float r, float b, float w, DWORD color) {
        RenderFilledRect(l, t, r, t + w, color);
        RenderFilledRect(l, b - w, r, b, color);
        RenderFilledRect(l, t + w, l + w, b - w, color);
        RenderFilledRect(r - w, t + w, r, b - w, color);
    };
    // For a left edge at 100 the dark strip covers 96 to 101 and the gold 97 to 100, leaving one
    // unit of dark on either side.
    frame(l - 1, t - 1, r + 1, b + 1, kDark, 0xC0201400);
    frame(l, t, r, b, kGold, 0xFFFFD24A);
}

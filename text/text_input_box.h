// A one-line edit field for a player's name: keyboard and input-method
// characters from the game window's messages, a blinking caret, mouse
// selection, the usual editing keys and the clipboard. The text is kept as
// UTF-16, at most ten code units, and handed out in the system code page.
//
// The first box built puts its window procedure in front of the engine's.
// Keys reach only the focused box: the one last pressed with the left button
// (or given the focus with focus()); a press outside its frame lets go.
// While a box has the focus the desktop's text input is on, with the box's
// rectangle, so the input method's candidate window opens beside it; the
// text being composed is shown in the box, underlined, until committed.
#pragma once

#include <cstddef>

#include "engine/hge.h"
#include "text/gfx_font.h"
#include "toolkit/rect.h"
#include "toolkit/sprite.h"

class TextInputBox {
public:
    static constexpr int kMaxLength = 10;     // code units
    static constexpr int kBufferSize = 1024;  // text and code-page buffers
    static constexpr float kWidth = 160;

    // Error codes thrown (as int) by the constructor.
    enum : int { kNoEngine = 1, kNoWindow = 2 };

    // fontSize 0 means 12. Needs the game window: throws kNoEngine or
    // kNoWindow (an int) before the engine has one.
    explicit TextInputBox(int fontSize = 0);
    ~TextInputBox();
    TextInputBox(const TextInputBox&) = delete;
    TextInputBox& operator=(const TextInputBox&) = delete;

    // Types "Zelk小游戏" into the box.
    void fillDefaultText();
    // Once per frame before render: focus by a press, caret blink, caret
    // placement and drag selection.
    void update(float dt);
    // (x, y): the top-left of the text area.
    void render(float x, float y);
    // The text in the system code page (the engine's HGE_CODEPAGE); valid
    // until the next call. Characters the code page lacks come as '?'.
    const char* getText();

    // Gives this box the keyboard with the caret shown at once.
    void focus();
    bool focused() const { return focusedBox == this; }

    // A typed character, as the window procedure hands it over: a byte of
    // the system code page (a double-byte character comes as two) or the
    // code of a key (Backspace, Tab, Ctrl+letter, End, Home, Left, Right,
    // Delete) that the key handler acts on by the keys held.
    void onChar(unsigned code);
    // A double-byte character, lead byte high, from the input method.
    void onImeChar(unsigned code);

    // Selects the whole text, caret at its end, as Ctrl+A does; the highlight
    // sits where the box was last drawn.
    void selectAll();

    // Inserts one code unit at the caret, replacing the selection, unless
    // the text is full. Control characters insert nothing.
    void insertChar(char16_t c);

    // State, for the screen and tests.
    const char16_t* text() const { return text_; }
    int length() const;
    int caret() const { return caret_; }
    int selectionAnchor() const { return anchor_; }
    int selectionEnd() const { return selEnd_; }
    bool hasSelection() const { return anchor_ != selEnd_; }
    bool caretVisible() const { return caretVisible_; }
    bool dragging() const { return dragging_; }
    bool cutPending() const { return cutPending_; }
    // The highlight's screen box (left, top, right, bottom); all zero when
    // nothing is selected.
    Rect highlight() const { return Rect(selLeft_, selTop_, selRight_, selBottom_); }
    // The text's x of the last render: left of the box when scrolled.
    float textX() const { return textX_; }

    bool showBorder = true;

    // The box with the keyboard, or none.
    static TextInputBox* focusedBox;

    // The window procedure put in front of the engine's.
    static LRESULT textBoxWindowProc(HWND window, unsigned message, WPARAM wParam, LPARAM lParam);

private:
    // What the key handler did: nothing held (the code is a character), an
    // edit or a move, Escape or Ctrl+Z, a copy, select all.
    enum class KeyAction { None, Edited, Nothing, Copy, SelectAll };
    KeyAction handleKey();
    void deleteSelection();
    void removeAt(int index);
    void copySelection();
    void paste();
    void collapseSelection();
    void placeCaret(float mx);
    void extendSelection(float mx);
    float widthOf(const char16_t* text, int count);
    float widthOfPrefix(int count) { return widthOf(text_, count); }
    const char* codepage();
    static void setFocus(TextInputBox* box);
    void syncTextInput();

    char16_t text_[kBufferSize] = {};
    char ansi_[kBufferSize] = {};
    float width_ = kWidth;
    float height_;
    int caret_ = 0;
    Rect box_;
    HGE* engine_;
    Sprite caretSprite_;
    Sprite selectionSprite_;
    GfxFont font_;
    bool caretVisible_ = false;
    bool cutPending_ = false;
    bool dragging_ = false;
    int anchor_ = 0;
    int selEnd_ = 0;
    float selLeft_ = 0, selTop_ = 0, selRight_ = 0, selBottom_ = 0;
    float blinkTimer_ = 0;
    float frameX_ = 0, frameY_ = 0, frameW_ = kWidth, frameH_;
    float textX_ = 0;
    Rect inputRect_;  // the rectangle last given to the desktop's text input
};

// Hooks for tests: forgets the focused box, the pending double-byte
// character and the replaced window procedure (the next box installs its
// procedure again).
namespace texttest {
void ResetTextBoxes();
}

// Keyboard and text input as the window messages an ANSI window would get:
// what the text box's window procedure consumes.
#pragma once

#include <SDL_keyboard.h>

#include <string>
#include <vector>

#include "engine/hge.h"

struct WindowMessage {
    unsigned msg;
    WPARAM wParam;
    LPARAM lParam;

    bool operator==(const WindowMessage& o) const { return msg == o.msg && wParam == o.wParam && lParam == o.lParam; }
};

// The virtual-key code of an SDL key, or 0 for a key without one. Letters and
// digits follow the keyboard layout where it gives Latin ones, else the key's
// position.
int VirtualKeyFromSdl(SDL_Keycode sym, SDL_Scancode scancode);

// The messages for a key going down (repeat: held and auto-repeating) or up:
// WM_KEYDOWN / WM_KEYUP with the key code, and for a key going down the
// character that TranslateMessage would add: 8, 9, 13, 27 for Backspace,
// Tab, Enter, Escape and 1..26 for Ctrl+A..Z. Other characters come as text.
std::vector<WindowMessage> TranslateKey(int vk, bool down, bool repeat, bool ctrlHeld, bool altHeld);

// Converts typed UTF-8 text to a code page, character by character: one
// WM_CHAR per single-byte character, one WM_IME_CHAR (lead byte << 8 |
// trail byte) per double-byte character. Characters the code page lacks are
// dropped.
class TextTranslator {
public:
    explicit TextTranslator(const std::string& codepage = "GBK");
    ~TextTranslator();
    TextTranslator(const TextTranslator&) = delete;
    TextTranslator& operator=(const TextTranslator&) = delete;

    // False when iconv does not know the code page; then only ASCII passes.
    bool valid() const;
    const std::string& codepage() const { return codepage_; }

    std::vector<WindowMessage> translate(const std::string& utf8);

private:
    std::string codepage_;
    void* cd_;  // iconv_t
};

/*
 * Turns SDL keyboard input into Windows-style window messages. A key event goes first through
 * VirtualKeyFromSdl, which yields a virtual key code or 0, and then through TranslateKey, which
 * drops 0 and emits the key message, plus a WM_CHAR for control characters. Printable text takes a
 * separate path: TextTranslator converts UTF-8 one character at a time into a code page and emits
 * WM_CHAR or WM_IME_CHAR. Its iconv descriptor is opened in the constructor, reused by translate
 * and closed in the destructor.
 */
#include "engine/window_messages.h"

#include <iconv.h>

namespace {

// lParam of a key message: repeat count 1, bit 30 the previous key state,
// bit 31 the transition (set when the key goes up).
LPARAM KeyLParam(bool down, bool repeat)
{
    // Gives 0x00000001 for a first press, 0x40000001 for a repeat and 0xC0000001 for a release.
    LPARAM l = 1;
    if (!down || repeat) l |= LPARAM(1) << 30;
    if (!down) l |= LPARAM(1) << 31;
    return l;
}

int VirtualKeyFromScancode(SDL_Scancode sc)
{
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
    // SDL orders the digit scancodes 1 to 9 and then 0, so 0 can't join the range above.
    if (sc == SDL_SCANCODE_0) return '0';
    return 0;
}

}  // namespace

// The layout's key code wins over the position: on AZERTY the key right of Tab gives 'A', not 'Q'.
// Returns 0 when neither is mapped.
int VirtualKeyFromSdl(SDL_Keycode sym, SDL_Scancode scancode)
{
    if (sym >= 'a' && sym <= 'z') return int(sym - 'a' + 'A');
    if (sym >= '0' && sym <= '9') return int(sym);
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return 0x70 + int(sym - SDLK_F1);
    // SDL's F13 doesn't directly follow F12, hence a second range; the results still run on from
    // 0x7B to 0x7C.
    if (sym >= SDLK_F13 && sym <= SDLK_F24) return 0x7C + int(sym - SDLK_F13);
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return 0x61 + int(sym - SDLK_KP_1);

    switch (sym) {
    case SDLK_BACKSPACE: return HGEK_BACKSPACE;
    case SDLK_TAB: return HGEK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return HGEK_ENTER;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return HGEK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return HGEK_CTRL;
    case SDLK_LALT:
    case SDLK_RALT: return HGEK_ALT;
    case SDLK_PAUSE: return HGEK_PAUSE;
    case SDLK_CAPSLOCK: return HGEK_CAPSLOCK;
    case SDLK_ESCAPE: return HGEK_ESCAPE;
    case SDLK_SPACE: return HGEK_SPACE;
    case SDLK_PAGEUP: return HGEK_PGUP;
    case SDLK_PAGEDOWN: return HGEK_PGDN;
    case SDLK_END: return HGEK_END;
    case SDLK_HOME: return HGEK_HOME;
    case SDLK_LEFT: return HGEK_LEFT;
    case SDLK_UP: return HGEK_UP;
    case SDLK_RIGHT: return HGEK_RIGHT;
    case SDLK_DOWN: return HGEK_DOWN;
    case SDLK_INSERT: return HGEK_INSERT;
    case SDLK_DELETE: return HGEK_DELETE;
    case SDLK_LGUI: return 0x5B;
    case SDLK_RGUI: return 0x5C;
    case SDLK_APPLICATION: return 0x5D;
    case SDLK_KP_0: return 0x60;
    case SDLK_KP_MULTIPLY: return 0x6A;
    case SDLK_KP_PLUS: return 0x6B;
    case SDLK_KP_MINUS: return 0x6D;
    case SDLK_KP_PERIOD: return 0x6E;
    case SDLK_KP_DIVIDE: return 0x6F;
    case SDLK_NUMLOCKCLEAR: return 0x90;
    case SDLK_SCROLLLOCK: return 0x91;
    case SDLK_SEMICOLON: return 0xBA;
    case SDLK_EQUALS: return 0xBB;
    case SDLK_COMMA: return 0xBC;
    case SDLK_MINUS: return 0xBD;
    case SDLK_PERIOD: return 0xBE;
    case SDLK_SLASH: return 0xBF;
    case SDLK_BACKQUOTE: return 0xC0;
    case SDLK_LEFTBRACKET: return 0xDB;
    case SDLK_BACKSLASH: return 0xDC;
    case SDLK_RIGHTBRACKET: return 0xDD;
    case SDLK_QUOTE: return 0xDE;
    default: break;
    }
    // Layouts whose letter keys give no Latin key code: use the position.
    return VirtualKeyFromScancode(scancode);
}

// Plain letters and digits yield no WM_CHAR here, since their text comes from TextTranslator. A
// release, or a press with Alt held, yields the key message alone.
std::vector<WindowMessage> TranslateKey(int vk, bool down, bool repeat, bool ctrlHeld, bool altHeld)
{
    std::vector<WindowMessage> out;
    if (vk <= 0 || vk > 255) return out;
    LPARAM lParam = KeyLParam(down, repeat);
    out.push_back({down ? WM_KEYDOWN : WM_KEYUP, WPARAM(vk), lParam});
    if (!down || altHeld) return out;

    WPARAM ch = 0;
    if (vk == HGEK_BACKSPACE || vk == HGEK_TAB || vk == HGEK_ENTER || vk == HGEK_ESCAPE)
        ch = WPARAM(vk);
    else if (ctrlHeld && vk >= 'A' && vk <= 'Z')
        ch = WPARAM(vk - 'A' + 1);
    if (ch) out.push_back({WM_CHAR, ch, lParam});
    return out;
}

TextTranslator::TextTranslator(const std::string& codepage) : codepage_(codepage)
{
    iconv_t cd = iconv_open(codepage_.c_str(), "UTF-8");
    // iconv_open reports failure as -1; storing null instead lets the other methods test the
    // pointer.
    cd_ = cd == iconv_t(-1) ? nullptr : cd;
}

TextTranslator::~TextTranslator()
{
    if (cd_) iconv_close(static_cast<iconv_t>(cd_));
}

bool TextTranslator::valid() const { return cd_ != nullptr; }

std::vector<WindowMessage> TextTranslator::translate(const std::string& utf8)
{
    std::vector<WindowMessage> out;
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char lead = static_cast<unsigned char>(utf8[i]);
        // A stray continuation byte counts as length 1, so the loop always advances and iconv
        // rejects that byte alone.
        size_t len = lead < 0x80             ? 1
                     : (lead & 0xE0) == 0xC0 ? 2
                     : (lead & 0xF0) == 0xE0 ? 3
                     : (lead & 0xF8) == 0xF0 ? 4
                                             : 1;
        // A character cut off at the end is dropped, not kept for the next call.
        if (i + len > utf8.size()) break;

        if (!cd_) {
            // Without a converter only ASCII gets through, as it needs no conversion.
            if (lead < 0x80) out.push_back({WM_CHAR, lead, 1});
            i += len;
            continue;
        }
        char in[4];
        for (size_t k = 0; k < len; ++k) in[k] = utf8[i + k];
        char outBytes[8];
        char* inPtr = in;
        size_t inLeft = len;
        char* outPtr = outBytes;
        size_t outLeft = sizeof outBytes;
        iconv_t cd = static_cast<iconv_t>(cd_);
        // Back to the initial shift state, so a failed or stateful conversion can't affect this
        // character.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        // Writes out what a stateful encoding still holds, such as the sequence returning to its
        // initial state.
        if (r != size_t(-1)) iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
        size_t produced = sizeof outBytes - outLeft;
        i += len;
        // Not in the code page, or iconv transliterated it: drop it.
        if (r == size_t(-1) || r > 0 || produced == 0) continue;

        const unsigned char* b = reinterpret_cast<const unsigned char*>(outBytes);
        // A double-byte character travels as one message, lead byte high: in GBK, U+4E2D becomes
        // D6 D0 and is sent as 0xD6D0.
        if (produced == 2 && b[0] >= 0x80) {
            out.push_back({WM_IME_CHAR, WPARAM(b[0]) << 8 | b[1], 1});
        } else {
            for (size_t k = 0; k < produced; ++k) out.push_back({WM_CHAR, b[k], 1});
        }
    }
    return out;
}

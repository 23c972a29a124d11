/*
 * Turns raw X key events delivered through SDL into X11Key records, and tells X11 windows from
 * others. For a press, Xlib's lookup result goes through KeyCharacter to one code point and
 * through AppendUtf8 into the text. Nothing is kept between calls.
 */
#include "engine/x11_keys.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Values from 0x110000 up append nothing; 0xE9 becomes the bytes C3 A9.
void AppendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// What the key types, as X's lookup gives it (Latin-1, so Ctrl+A is 1),
// or for a keysym beyond Latin-1, its Unicode character.
uint32_t KeyCharacter(KeySym keysym, const char* latin1, int length, unsigned state)
{
    // Where char is signed, 0xE9 without the cast would widen to 0xFFFFFFE9 and be lost.
    if (length == 1) return static_cast<unsigned char>(latin1[0]);
    // Such keysyms are 0x01000000 plus the code point: 0x010020AC gives 0x20AC.
    if (length == 0 && !(state & ControlMask) && keysym >= 0x01000100 && keysym <= 0x0110FFFF)
        return uint32_t(keysym - 0x01000000);
    return 0;
}

}  // namespace

bool X11KeyFromEvent(const SDL_Event& e, X11Key& key)
{
    // On false, key is left untouched.
    if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
    XEvent event = e.syswm.msg->msg.x11.event;
    if (event.type != KeyPress && event.type != KeyRelease) return false;
    char ascii[32] = {};
    KeySym keysym = NoSymbol;
    const int length = XLookupString(&event.xkey, ascii, sizeof ascii - 1, &keysym, nullptr);
    key.press = event.type == KeyPress;
    key.keysym = uint32_t(keysym);
    // The guard keeps codes below 8 from wrapping around.
    key.keycode = event.xkey.keycode >= 8 ? event.xkey.keycode - 8 : 0;
    key.state = event.xkey.state;
    key.text.clear();
    // Like SDL's own text: no control characters.
    if (key.press) {
        const uint32_t c = KeyCharacter(keysym, ascii, length, event.xkey.state);
        if (c >= 0x20 && c != 0x7F) AppendUtf8(key.text, c);
    }
    return true;
}

bool IsX11Window(SDL_Window* window)
{
    SDL_SysWMinfo info;
    // SDL reads this version before filling info, so it must be set first.
    SDL_VERSION(&info.version);
    return window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

/*
 * Carries text between the game's UTF-16 strings and SDL's UTF-8 clipboard.
 */
#include "platform/clipboard.h"

#include <SDL.h>

#include "platform/codepage.h"

bool SetClipboardUnicode(const std::u16string& text)
{
    return SDL_SetClipboardText(Utf16ToCodePage(text, "UTF-8").c_str()) == 0;
}

bool GetClipboardUnicode(std::u16string& out)
{
    out.clear();
    if (!SDL_HasClipboardText()) return false;
    char* utf8 = SDL_GetClipboardText();
    if (!utf8) return false;
    // An empty string counts as no text, but SDL's copy still has to be freed.
    bool any = *utf8 != '\0';
    if (any) out = CodePageToUtf16(utf8, "UTF-8");
    SDL_free(utf8);
    return any;
}

void EmptyClipboard() { SDL_SetClipboardText(""); }

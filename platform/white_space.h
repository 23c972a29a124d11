// White space an input method or a paste can bring into a name: the ASCII
// blanks and the wide ones of Unicode. A name keeps none of them, since the
// score file splits its lines at blanks.
#pragma once

inline bool IsWhiteSpace(char16_t c)
{
    return c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

/*
 * Decodes UTF-8 by hand to decide which bytes may reach a log as they are. EscapeForLog walks the
 * text and asks Utf8SequenceLength at each position, which narrows the answer of Utf8CharLength. A
 * length of 0 means the byte there is escaped.
 */
#include "engine/log_text.h"

#include <cstdio>

// Expects i < s.size(). The lead byte sets how many continuation bytes follow and the least code
// point that needs that many: E2 82 AC gives 0x20AC, length 3.
size_t Utf8CharLength(const std::string& s, size_t i)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t extra;
    unsigned min, cp;
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        min = 0x80;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        min = 0x800;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        min = 0x10000;
        cp = c & 0x07;
    } else
        return 0;
    if (i + extra >= s.size()) return 0;
    for (size_t k = 1; k <= extra; ++k) {
        const unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    // C0 AF would decode to 0x2F, below the 0x80 that a two-byte form starts at, so it is refused.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return extra + 1;
}

size_t Utf8SequenceLength(const std::string& s, size_t i)
{
    const size_t n = Utf8CharLength(s, i);
    // C1 control characters (U+0080 to U+009F, written C2 80 to C2 9F) are as
    // unwelcome on a terminal as C0 ones.
    if (n == 2 && static_cast<unsigned char>(s[i]) == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0) return 0;
    return n;
}

std::string EscapeForLog(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t n = Utf8SequenceLength(text, i);
        if (n == 0 || (c < 0x20 && c != '\t') || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
            // One byte only, so the next is judged afresh: C2 85 comes out as \xC2\x85.
            ++i;
            continue;
        }
        out.append(text, i, n);
        i += n;
    }
    return out;
}

#include "shell/dump.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "audio/sound_bank.h"
#include "board/game_dump.h"
#include "board/game_phase.h"
#include "platform/codepage.h"
#include "platform/settings.h"
#include "scores/score_table.h"
#include "shell/scene.h"

namespace {

// Length of the UTF-8 character at s[i]; 0 when the bytes there are not one.
size_t Utf8Length(const std::string& s, size_t i)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t extra;
    unsigned min, cp;
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) { extra = 1; min = 0x80; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { extra = 2; min = 0x800; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { extra = 3; min = 0x10000; cp = c & 0x07; }
    else return 0;
    if (i + extra >= s.size()) return 0;
    for (size_t k = 1; k <= extra; ++k) {
        const unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return extra + 1;
}

}  // namespace

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t n = Utf8Length(text, i);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || n == 0) {
            // Control characters, and bytes that are not UTF-8 (a name that
            // did not convert from the code page), as \u00XX.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
            i += 1;
            continue;
        } else {
            out.append(text, i, n);
            i += n;
            continue;
        }
        ++i;
    }
    return out + "\"";
}

std::string JsonNumber(double value)
{
    // JSON has no infinities or NaN: those become null.
    if (!std::isfinite(value)) return "null";
    std::ostringstream out;
    out << value;
    return out.str();
}

namespace {

std::string ScoresJson()
{
    std::string json = "[";
    for (int i = 0; i < scoreTable.count; ++i) {
        if (i) json += ", ";
        std::string name = CodePageToUtf8(scoreTable.entries[i].name, GameSettings().codepage);
        json += "[" + JsonString(name) + ", " + std::to_string(scoreTable.entries[i].score) + "]";
    }
    return json + "]";
}

}  // namespace

std::string DumpGameState()
{
    std::ostringstream json;
    json << "{\n";
    json << "  \"scene\": " << static_cast<int>(currentScene) << ",\n";
    json << "  \"phase\": " << static_cast<int>(gamePhase) << ",\n";
    json << DumpBoardJsonFields() << ",\n";
    json << "  \"scores\": " << ScoresJson() << ",\n";
    json << "  \"volumes\": {\"effects\": " << JsonNumber(SoundBank::effectsVolume())
         << ", \"music\": " << JsonNumber(SoundBank::musicVolume()) << "}\n";
    json << "}\n";
    return json.str();
}

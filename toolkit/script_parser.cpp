/*
 * Cuts a script text into tokens one at a time and converts the current one on request. getToken
 * skips blanks and comments from pos, then tries number, quoted string, keyword and bare word in
 * that order, leaving the result in type, text and textLength. The converters and scriptError work
 * on that stored token, so they belong after its getToken call and before the next. putBack uses
 * textLength to move pos back.
 */
#include "toolkit/script_parser.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

struct Keyword {
    const char* text;
    int type;
};

// Tried in this order; the first one the text starts with wins.
constexpr Keyword kKeywords[] = {
    {"=", TokEquals},
    {":", TokColon},
    {",", TokComma},
    {"{", TokOpenBrace},
    {"}", TokCloseBrace},
    {"true", TokTrue},
    {"false", TokFalse},
    {"Include", TokInclude},
    {"Resource", TokResource},
    {"Texture", TokTexture},
    {"Sound", TokSound},
    {"Music", TokMusic},
    {"Stream", TokStream},
    {"Target", TokTarget},
    {"Sprite", TokSprite},
    {"Animation", TokAnimation},
    {"Font", TokFont},
    {"Particle", TokParticle},
    {"Distortion", TokDistortion},
    {"StringTable", TokStringTable},
    {"filename", TokFilename},
    {"resgroup", TokResgroup},
    {"mipmap", TokMipmap},
    {"amplify", TokAmplify},
    {"size", TokSize},
    {"zbuffer", TokZbuffer},
    {"texture", TokTextureParam},
    {"rect", TokRect},
    {"hotspot", TokHotspot},
    {"blendmode", TokBlendmode},
    {"color", TokColor},
    {"zorder", TokZorder},
    {"flip", TokFlip},
    {"scale", TokScale},
    {"proportion", TokProportion},
    {"rotation", TokRotation},
    {"frames", TokFrames},
    {"fps", TokFps},
    {"mode", TokMode},
    {"tracking", TokTracking},
    {"spacing", TokSpacing},
    {"sprite", TokSpriteParam},
    {"mesh", TokMesh},
    {"COLORMUL", TokColorMul},
    {"COLORADD", TokColorAdd},
    {"ALPHABLEND", TokAlphaBlend},
    {"ALPHAADD", TokAlphaAdd},
    {"ZWRITE", TokZWrite},
    {"NOZWRITE", TokNoZWrite},
    {"FORWARD", TokForward},
    {"REVERSE", TokReverse},
    {"PINGPONG", TokPingPong},
    {"NOPINGPONG", TokNoPingPong},
    {"LOOP", TokLoop},
    {"NOLOOP", TokNoLoop},
    {"CIRCLE", TokCircle},
    {"RECT", TokRectValue},
    {"ALPHA", TokAlpha},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNumberChar(char c) { return IsDigit(c) || c == '.' || c == '-'; }
bool IsHexLetter(char c) { return (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool EndsWord(char c)
{
    return c == 0 || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ':' || c == '=' || c == '{' ||
           c == '}';
}

}  // namespace

ScriptParser::ScriptParser(const char* scriptName, const char* scriptText)
    : name(scriptName ? scriptName : ""), script(scriptText ? scriptText : ""), engine(hgeCreate(HGE_VERSION))
{
}

ScriptParser::~ScriptParser()
{
    if (engine) engine->Release();
}

// Cuts the stored text but remembers the full length: a 200-character token keeps 127 in text
// while textLength stays 200, the distance putBack has to cover.
void ScriptParser::setText(const char* from, size_t length)
{
    textLength = length;
    const size_t kept = length < kScriptTextMax ? length : kScriptTextMax;
    std::memcpy(text, from, kept);
    text[kept] = 0;
}

int ScriptParser::getToken()
{
    // The line feed swallowed by an unclosed quote counts from here, so messages about that quoted
    // token still name the line it stands on.
    line += pendingLines;
    pendingLines = 0;
    for (;;) {
        const char c = script[pos];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++pos;
        } else if (c == '\n') {
            ++pos;
            ++line;
        } else if (c == ';') {
            while (script[pos] && script[pos] != '\r' && script[pos] != '\n') ++pos;
        } else {
            break;
        }
    }

    const char* start = script + pos;
    if (*start == 0) {
        setText(start, 0);
        return type = TokEnd;
    }

    if (IsNumberChar(*start)) {
        size_t n = 0;
        while (IsNumberChar(start[n])) ++n;
        type = TokNumber;
        // Digits followed by hex letters are a word: 80FF00FF reads as 80FF, 00FF.
        if (IsHexLetter(start[n])) {
            type = TokWord;
            while (IsHexLetter(start[n])) ++n;
        }
        setText(start, n);
        pos += n;
        return type;
    }

    if (*start == '"') {
        size_t n = 0;
        const char* body = start + 1;
        while (body[n] && body[n] != '"' && body[n] != '\r' && body[n] != '\n') ++n;
        setText(body, n);
        pos += 1 + n;
        // At the NUL pos must stay put, or the next call would read past the text. A carriage
        // return is skipped uncounted, because a line feed after it is still to be read.
        if (body[n]) {
            // A quote left open at a line end takes the line feed with it;
            // count it from the next token on.
            if (body[n] == '\n') pendingLines = 1;
            ++pos;
        }
        return type = TokWord;
    }

    // Matching is by prefix and case, so an unquoted Soundtrack gives TokSound and then the word
    // track. ALPHA has to stay behind ALPHABLEND and ALPHAADD in the table, or it would match
    // first and leave BLEND or ADD as a word.
    for (const Keyword& k : kKeywords) {
        const size_t len = std::strlen(k.text);
        if (std::strncmp(start, k.text, len) == 0) {
            setText(start, len);
            pos += len;
            return type = k.type;
        }
    }

    size_t n = 0;
    while (!EndsWord(start[n])) ++n;
    setText(start, n);
    pos += n;
    return type = TokWord;
}

// Good for one step per getToken: textLength is not cleared, so a second call would step back
// again by the same amount. For a number, keyword or bare word pos lands on its first character,
// behind the line feeds already counted, so line needs no correction.
void ScriptParser::putBack()
{
    pos = textLength <= pos ? pos - textLength : 0;
    pendingLines = 0;  // the line feed will be read again
}

// strtoll itself stops at the ends of long long, so even longer digit strings compare correctly:
// 99999999999 gives INT_MAX. A word such as abc gives 0, and 12.7 gives 12.
int ScriptParser::tokenAsInt() const
{
    // As atoi, but held at the ends of int instead of overflowing.
    const long long value = std::strtoll(text, nullptr, 10);
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

float ScriptParser::tokenAsFloat() const
{
    const double value = std::atof(text);
    // "nan", "inf" or a number beyond float would reach the renderer as
    // coordinates it cannot draw.
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) {
        scriptError("Value ", " is not a finite number; 0 is used.");
        return 0;
    }
    return static_cast<float>(value);
}

bool ScriptParser::tokenAsBool() const { return text[0] == 't' || text[0] == 'T'; }

// Shifts in four bits per character, so the last eight decide the result and fewer leave the high
// bits 0: 80FF gives 0x000080FF.
DWORD ScriptParser::tokenAsColor() const
{
    DWORD color = 0;
    for (const char* p = text; *p; ++p) {
        int c = static_cast<signed char>(*p);
        // Lowercase goes first: 'a' is 97, minus 39 is 58, which lies below 'A', so the next step
        // leaves it alone and subtracting '0' gives 10. Letters past f end up held at 15.
        if (c >= 'a') c -= 39;
        if (c >= 'A') c -= 7;
        c -= '0';
        if (c > 15) c = 15;
        // Characters below '0' give negative digits; only the low nibble counts.
        color = (color << 4) | (static_cast<DWORD>(c) & 0xF);
    }
    return color;
}

void ScriptParser::scriptError(const char* lead, const char* trail) const
{
    if (!engine) return;
    // The key leaves out the token, so one message about different tokens shares a count.
    const int count = ++reported[std::string(lead) + "'" + trail];
    if (count > kRepeatedMessages + 1) return;
    if (count > kRepeatedMessages) {
        engine->System_Log("%s, line %d: more messages like \"%s'...'%s\" are not logged", name.c_str(), line, lead,
                           trail);
        return;
    }
    engine->System_Log("%s, line %d: %s'%s'%s", name.c_str(), line, lead, text[0] ? text : "<EOF>", trail);
}

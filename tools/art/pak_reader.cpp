/*
 * Turns a resource script into a list of picture names and animation records, and works out where
 * a frame lies in its sheet. The text is loaded whole and cut into tokens on demand; one loop
 * takes a definition at a time and stops at the first error, reporting the line the lexer has
 * reached. Finished sprites and animations also go into a map, from which later definitions copy
 * their base. The frame arithmetic needs just a finished record and an image width.
 */
#include "tools/art/pak_reader.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace art {

namespace {

// Keeps a reference, so the text must outlive it. i and line are the whole reading state: saving
// and restoring both undoes a read.
struct Lexer {
    const std::string& s;
    size_t i = 0;
    int line = 1;

    explicit Lexer(const std::string& text) : s(text) {}

    // Returns false at the end. Punctuation comes back as one character.
    bool next(std::string& tok)
    {
        tok.clear();
        for (;;) {
            while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) {
                if (s[i] == '\n') ++line;
                ++i;
            }
            // The skip stops before the line break, so that the loop above counts it on the next
            // round.
            if (i < s.size() && s[i] == ';') {
                while (i < s.size() && s[i] != '\n' && s[i] != '\r') ++i;
                continue;
            }
            break;
        }
        if (i >= s.size()) return false;
        char c = s[i];
        if (c == '"') {
            ++i;
            while (i < s.size() && s[i] != '"' && s[i] != '\n' && s[i] != '\r') tok += s[i++];
            if (i < s.size()) ++i;
            return true;
        }
        if (c == '=' || c == ':' || c == ',' || c == '{' || c == '}') {
            tok = c;
            ++i;
            return true;
        }
        // A bare word has at least one character, since the branches above took each character
        // that ends one.
        while (i < s.size()) {
            char d = s[i];
            if (d == ' ' || d == '\t' || d == '\r' || d == '\n' || d == ',' || d == ':' || d == '=' || d == '{' ||
                d == '}' || d == ';')
                break;
            tok += d;
            ++i;
        }
        return true;
    }
};

bool IsKind(const std::string& t)
{
    static const char* kinds[] = {"Include", "Resource",  "Texture", "Sound",    "Music",      "Stream",     "Target",
                                  "Sprite",  "Animation", "Font",    "Particle", "Distortion", "StringTable"};
    for (const char* k : kinds)
        if (t == k) return true;
    return false;
}

}  // namespace

bool ReadPak(const std::string& path, PakScript& out, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    const std::string text = buf.str();
    // Cleared only once the file is open; after a later error out holds what was gathered up to
    // then.
    out = PakScript{};
    out.path = path;
    Lexer lx(text);
    // Keyed by kind and name, as in Sprite/ball, so a base must be of the same kind and stand
    // earlier in the file.
    std::map<std::string, PakAnimation> byName;
    std::string tok;
    auto fail = [&](const std::string& what) {
        error = path + ", line " + std::to_string(lx.line) + ": " + what;
        return false;
    };
    while (lx.next(tok)) {
        if (!IsKind(tok)) return fail("unexpected '" + tok + "'");
        std::string kind = tok;
        std::string name;
        if (!lx.next(name)) return fail("name expected");
        if (kind == "Include") continue;
        PakAnimation a;
        a.kind = kind;
        if (!lx.next(tok)) return fail("'{' expected");
        if (tok == ":") {
            std::string base;
            if (!lx.next(base)) return fail("base name expected");
            auto it = byName.find(kind + "/" + base);
            if (it == byName.end()) return fail("base '" + base + "' not defined");
            // Takes over all the base's values, the name included, which is why name is set after
            // it. The block then changes just the keys it lists.
            a = it->second;
            if (!lx.next(tok)) return fail("'{' expected");
        }
        a.name = name;
        if (tok != "{") return fail("'{' expected");
        for (;;) {
            std::string key;
            if (!lx.next(key)) return fail("'}' missing");
            if (key == "}") break;
            std::string sep, v;
            if (!lx.next(sep) || sep != "=") return fail("'=' expected after " + key);
            auto number = [&](float& f) {
                if (!lx.next(v)) return false;
                // atof turns text that is not a number into 0, so only the end of the file fails
                // here.
                f = float(std::atof(v.c_str()));
                return true;
            };
            auto comma = [&]() { return lx.next(v) && v == ","; };
            if (key == "texture" || key == "filename") {
                if (!lx.next(v)) return fail("value expected");
                if (key == "texture") a.texture = v;
                // Repeated names are kept, and a texture inherited from a base is not listed
                // again.
                out.textures.push_back(v);
            } else if (key == "rect") {
                if (!(number(a.x) && comma() && number(a.y) && comma() && number(a.w) && comma() && number(a.h)))
                    return fail("rect needs four numbers");
            } else if (key == "hotspot") {
                if (!(number(a.hotX) && comma() && number(a.hotY))) return fail("hotspot needs two numbers");
            } else if (key == "frames") {
                if (!lx.next(v)) return fail("value expected");
                a.frames = std::atoi(v.c_str());
            } else if (key == "fps") {
                if (!number(a.fps)) return fail("value expected");
            } else if (key == "mode") {
                // A list of words separated by commas.
                for (;;) {
                    if (!lx.next(v)) return fail("mode value expected");
                    // Each word changes one bit of the default or inherited value: from 4, REVERSE
                    // gives 5 and PINGPONG then 7.
                    if (v == "FORWARD")
                        a.mode &= ~1;
                    else if (v == "REVERSE")
                        a.mode |= 1;
                    else if (v == "PINGPONG")
                        a.mode |= 2;
                    else if (v == "NOPINGPONG")
                        a.mode &= ~2;
                    else if (v == "LOOP")
                        a.mode |= 4;
                    else if (v == "NOLOOP")
                        a.mode &= ~4;
                    else
                        return fail("unknown mode " + v);
                    // Looks one token ahead: a comma is consumed, anything else is put back as the
                    // next key or the closing brace.
                    size_t save = lx.i;
                    int saveLine = lx.line;
                    std::string peek;
                    if (lx.next(peek) && peek == ",") continue;
                    lx.i = save;
                    lx.line = saveLine;
                    break;
                }
            } else {
                // Other parameters take one value this reader does not need.
                if (!lx.next(v)) return fail("value expected");
            }
        }
        if (kind == "Animation" || kind == "Sprite") {
            if (byName.count(kind + "/" + name)) return fail("'" + name + "' defined twice");
            byName[kind + "/" + name] = a;
            out.animations.push_back(a);
        }
    }
    return true;
}

void FramePosition(const PakAnimation& a, int imageWidth, int n, int& x, int& y)
{
    int w = int(std::lround(a.w));
    if (w < 1) w = 1;
    int columns = imageWidth / w;
    if (columns < 1) columns = 1;
    float fx = a.x + n * a.w;
    // A frame stays in the first row while its right edge is inside the image.
    if (fx > imageWidth - a.w) {
        // Takes off the frames that fit in the first row. With an image 128 wide, a.x 64 and
        // frames 32 by 32, frame 2 gives m = 0: x is 0 and y one row below a.y. Frame 6 gives m =
        // 4, which is 4 columns further, so it opens the next row.
        int m = n - int(std::lround(imageWidth - a.x)) / w;
        x = (m % columns) * w;
        y = int(a.y + (m / columns + 1) * a.h);
    } else {
        x = int(fx);
        y = int(a.y);
    }
}

}  // namespace art

// Lettering for the pictures: FreeType glyphs, hinted and placed on whole
// pixels so labels stay crisp when the game draws them 1:1.
#pragma once

#include <string>
#include <vector>

#include "tools/art/raster.h"

namespace art {

enum class Face {
    Cjk,       // WenQuanYi Micro Hei: Chinese, with Latin fallback
    Sans,      // DejaVu Sans
    SansBold,  // DejaVu Sans Bold
};

struct TextStyle {
    Face face = Face::Sans;
    int size = 14;       // pixels per em
    float embolden = 0;  // extra stroke, pixels
    int tracking = 0;    // extra advance per character, pixels
};

struct TextRun {
    Mask mask;        // baseline at y = ascent, pen starts at x = pad
    int width = 0;    // advance width of the text
    int ascent = 0;   // pixels above the baseline
    int descent = 0;  // pixels below the baseline
    int pad = 0;      // blank columns left and right of the text in mask
};

// Loads the faces; false (with a message on stderr) when a font is missing.
bool InitFonts();
void ShutdownFonts();

TextRun RenderText(const std::string& utf8, const TextStyle& style);
int MeasureText(const std::string& utf8, const TextStyle& style);

// Breaks text into lines no wider than maxWidth: at blanks, and between
// Chinese characters (never before closing punctuation).
std::vector<std::string> WrapText(const std::string& utf8, const TextStyle& style, int maxWidth);

std::vector<unsigned> DecodeUtf8(const std::string& s);

enum class Align { Left, Center, Right };

struct TextLook {
    Paint fill = Solid(Color{1, 1, 1, 1});
    Color shadow{0, 0, 0, 0};  // alpha 0: no shadow
    int shadowDx = 0, shadowDy = 1;
    float shadowBlur = 0;
    Color outline{0, 0, 0, 0};  // alpha 0: no outline
    float outlineWidth = 0;
};

// Draws one line; (x, top) is the anchor at the top of the line's ascent,
// x at the left, centre or right edge as aligned. Returns the drawn width.
int DrawText(Image& img, const std::string& utf8, const TextStyle& style, int x, int top, Align align,
             const TextLook& look);

}  // namespace art

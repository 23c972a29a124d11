// Text in any script the desktop's fonts cover, Chinese included, without a
// prepared bitmap font: each character is rasterised the first time it is
// drawn, measured or tested, kept as a white texture, and drawn as one quad
// through a single shared sprite.
//
// Layout is deliberately simple: a code unit below U+2000 advances half the
// font size (rounded, ties to even), every other one the full size.
#pragma once

#include <memory>
#include <string>

#include "engine/hge.h"
#include "toolkit/sprite.h"

class CodeConverter;
class GlyphRasteriser;

class GfxFont {
public:
    struct Extent {
        int width;
        int height;
    };

    // size: the em height in pixels. The face is the desktop's match for
    // "宋体" (SimSun) for simplified Chinese; when none can be found the
    // font measures as usual but draws nothing (logged once).
    explicit GfxFont(int size);
    virtual ~GfxFont();
    GfxFont(const GfxFont&) = delete;
    GfxFont& operator=(const GfxFont&) = delete;

    // printf-style formatting, then the result (text of the engine's code
    // page, HGE_CODEPAGE) as UTF-16 through drawText. Text of any length is
    // drawn; bytes that are not valid in the code page show as U+FFFD. A
    // code page the system does not know is read as UsableCodePage gives it.
    virtual void printFormatted(float x, float y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    // Draws UTF-16 text with its first line's top-left at (x, y). A line
    // feed and a carriage return each start a new line.
    virtual void drawText(float x, float y, const char16_t* text);
    // The colour glyphs are drawn in: one corner (0..3) or all four (-1).
    virtual void setColor(DWORD color, int vertex = -1);
    virtual DWORD getColor(int vertex = 0);
    // Width (widest line, letter spacing after every character included)
    // and height (one font size, plus line spacing and a font size for each
    // line break). An empty text is 0 wide and one font size high.
    virtual Extent measureText(const char16_t* text);
    // The code unit under (x, y), relative to the text's top-left, or 0. A
    // character covers x in (left, left + advance] and y in (top, top +
    // size], so a point on a left edge belongs to the character before.
    virtual char16_t charAtPoint(const char16_t* text, float x, float y);
    virtual void setLetterSpacing(float value);
    virtual void setLineSpacing(float value);
    virtual float getLetterSpacing();
    virtual float getLineSpacing();
    virtual float getSize();

    // The advance of one code unit; makes its glyph on the way.
    float charWidth(char16_t c);
    // Rasterises c's glyph unless it exists. The code unit 0xFFFF has no
    // glyph: it is never drawn but advances like any character from U+2000.
    void makeGlyph(char16_t c);

private:
    struct Glyph {
        HTEXTURE texture;  // 0 while the glyph does not exist yet
        float w, h;        // the black box
        float offsetX;     // minus the glyph origin's x
        float offsetY;     // the glyph origin's y minus the ascent
    };
    static constexpr int kGlyphs = 0xFFFF;
    // Gives the table back to the system.
    struct ReleaseTable {
        void operator()(Glyph* table) const;
    };

    std::unique_ptr<Glyph[], ReleaseTable> glyphs_;  // indexed by the code unit
    int ascent_ = 0;
    float size_;
    float letterSpacing_ = 0;
    float lineSpacing_ = 0;
    HGE* engine_;
    Sprite sprite_;
    std::unique_ptr<GlyphRasteriser> rasteriser_;
    bool faceOpened_ = false;  // the face is looked for with the first glyph
    void openFace();

    // printFormatted's conversion, kept for the code page it was made for.
    std::unique_ptr<CodeConverter> converter_;
    std::string converterCodepage_;
    std::string formatted_;
    std::string utf16Bytes_;
    std::u16string utf16_;
};

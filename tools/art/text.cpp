/*
 * Turns UTF-8 text into coverage masks with FreeType, and measures, wraps and paints it. InitFonts
 * has to succeed first, because the glyph lookups go straight to the loaded faces. Text is decoded
 * to code points and each one becomes a glyph through CachedGlyph; measuring, wrapping and
 * rendering take their advances from that one cache, so their widths agree. The faces are shared
 * and carry a current pixel size, which is set anew before metrics or glyphs are read.
 */
#include "tools/art/text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

namespace art {

namespace {

FT_Library library = nullptr;
// Indexed by the Face enum, so the order must match both the enum and the table in InitFonts: Cjk,
// Sans, SansBold.
FT_Face faces[3] = {nullptr, nullptr, nullptr};

bool FileExists(const std::string& path)
{
    // stat follows symbolic links, so a link to a font file counts, while a directory of that name
    // does not.
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The Debian path first (the same file on every build machine), then
// whatever fontconfig finds for the family.
std::string FindFont(const char* debianPath, const char* family, const char* style)
{
    if (FileExists(debianPath)) return debianPath;
    std::string found;
    FcInit();
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddString(pat, FC_STYLE, reinterpret_cast<const FcChar8*>(style));
    // Fontconfig needs both substitutions before a match: they apply the configuration's rules and
    // fill in unset properties.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    if (match) {
        FcChar8* file = nullptr;
        FcChar8* got = nullptr;
        // FcFontMatch gives the nearest font, which may be of another family. Only the exact
        // family name is accepted; otherwise found stays empty and InitFonts reports the font as
        // missing.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetString(match, FC_FAMILY, 0, &got) == FcResultMatch &&
            std::string(reinterpret_cast<char*>(got)) == family)
            found = reinterpret_cast<char*>(file);
        // The file and family strings belong to match, so the path has to be copied into found
        // before this.
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return found;
}

FT_Face FaceFor(Face f) { return faces[int(f)]; }

// Metrics are in 1/64 pixel; adding 63 before the shift rounds up, so 845 (about 13.2 pixels)
// gives 14.
int Ascent(FT_Face face) { return int((face->size->metrics.ascender + 63) >> 6); }

// The descender is negative below the baseline, so its sign is turned to get a positive height.
int Descent(FT_Face face) { return int((-face->size->metrics.descender + 63) >> 6); }

void SetSize(FT_Face face, int size) { FT_Set_Pixel_Sizes(face, 0, FT_UInt(size)); }

// Chooses the face that has the character: the style's own, else the other
// family.
FT_Face FaceForChar(const TextStyle& style, unsigned c)
{
    FT_Face primary = FaceFor(style.face);
    if (FT_Get_Char_Index(primary, c)) return primary;
    // Both Sans faces fall back to Cjk, and Cjk falls back to the regular Sans.
    FT_Face other = style.face == Face::Cjk ? FaceFor(Face::Sans) : FaceFor(Face::Cjk);
    if (FT_Get_Char_Index(other, c)) return other;
    return primary;
}

struct Glyph {
    int advance = 0;
    int left = 0, top = 0;  // bitmap offset from the pen, top above baseline
    int w = 0, h = 0;
    std::vector<unsigned char> pixels;
};

Glyph LoadGlyph(const TextStyle& style, unsigned c)
{
    Glyph g;
    FT_Face face = FaceForChar(style, c);
    SetSize(face, style.size);
    FT_UInt index = FT_Get_Char_Index(face, c);
    // Embedded bitmaps are skipped so that there is an outline to embolden. On an error the glyph
    // stays blank with advance 0.
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL | FT_LOAD_NO_BITMAP)) return g;
    FT_GlyphSlot slot = face->glyph;
    int extra = 0;
    if (style.embolden > 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // The strength is in 1/64 pixel: 0.35 becomes 22. The extra advance is in whole pixels, so
        // 0.35 thickens the strokes but adds nothing to the width.
        FT_Pos strength = FT_Pos(std::lround(style.embolden * 64));
        FT_Outline_Embolden(&slot->outline, strength);
        extra = int(std::lround(style.embolden));
    }
    // Rounds to the nearest whole pixel: 608 (9.5 pixels) plus 32, shifted, gives 10.
    g.advance = int((slot->advance.x + 32) >> 6) + extra;
    // The advance is already set, so a glyph that fails to render still moves the pen.
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL)) return g;
    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.w = int(bm.width);
    g.h = int(bm.rows);
    g.pixels.resize(size_t(g.w) * g.h);
    // Rows in the bitmap are pitch bytes apart, which can be more than the width. They are packed
    // here into the glyph's own copy, because the face's slot is reused by the next load.
    for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x) g.pixels[size_t(y) * g.w + x] = bm.buffer[y * bm.pitch + x];
    return g;
}

// The returned reference stays valid while more glyphs are added, since a std::map does not move
// its elements.
const Glyph& CachedGlyph(const TextStyle& style, unsigned c)
{
    static std::map<std::tuple<int, int, int, unsigned>, Glyph> cache;
    // The embolden value is rounded to the same 1/64 steps that LoadGlyph uses. Tracking is left
    // out because the callers add it themselves.
    auto key = std::make_tuple(int(style.face), style.size, int(std::lround(style.embolden * 64)), c);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, LoadGlyph(style, c)).first;
    return it->second;
}

bool IsCjk(unsigned c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x3000 && c <= 0x303F);
}

bool IsClosingPunct(unsigned c)
{
    // The ASCII marks are listed too, since a comma after a Chinese character would otherwise be
    // allowed to start a line.
    static const unsigned closing[] = {0xFF0C, 0x3002, 0xFF01, 0xFF1F, 0xFF1A, 0xFF1B, 0x3001, 0xFF09, 0x300D, 0x300F,
                                       0x201D, 0x2019, ',',    '.',    '!',    '?',    ':',    ';',    ')'};
    for (unsigned p : closing)
        if (p == c) return true;
    return false;
}

// Encodes the half-open range from..to. For example 0x4E2D takes the three-byte branch and gives
// E4 B8 AD.
std::string Encode(const std::vector<unsigned>& cps, size_t from, size_t to)
{
    std::string out;
    for (size_t i = from; i < to; ++i) {
        unsigned c = cps[i];
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 63));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 63));
            out += char(0x80 | (c & 63));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 63));
            out += char(0x80 | ((c >> 6) & 63));
            out += char(0x80 | (c & 63));
        }
    }
    return out;
}

}  // namespace

std::vector<unsigned> DecodeUtf8(const std::string& s)
{
    std::vector<unsigned> out;
    for (size_t i = 0; i < s.size();) {
        // Held as unsigned, or bytes from 0x80 up could turn negative and pass the ASCII test.
        unsigned char b = s[i];
        unsigned c;
        int n;
        if (b < 0x80) {
            c = b;
            n = 1;
        } else if ((b >> 5) == 6) {
            c = b & 31;
            n = 2;
        } else if ((b >> 4) == 14) {
            c = b & 15;
            n = 3;
        } else {
            c = b & 7;
            n = 4;
        }
        // Each following byte adds six bits: E4 B8 AD goes 4, 0x138, 0x4E2D. The size check stops
        // a sequence cut off at the end of the string from reading past it.
        for (int k = 1; k < n && i + k < s.size(); ++k) c = (c << 6) | (s[i + k] & 63);
        out.push_back(c);
        i += n;
    }
    return out;
}

bool InitFonts()
{
    if (library) return true;
    if (FT_Init_FreeType(&library)) {
        std::fprintf(stderr, "art: FreeType did not start\n");
        return false;
    }
    struct Want {
        const char* path;
        const char* family;
        const char* style;
    } wants[3] = {
        {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "WenQuanYi Micro Hei", "Regular"},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "DejaVu Sans", "Book"},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "DejaVu Sans", "Bold"},
    };
    for (int i = 0; i < 3; ++i) {
        std::string file = FindFont(wants[i].path, wants[i].family, wants[i].style);
        // The empty path is tested first, so FreeType is only asked to open a file that was found.
        // Index 0 takes the first face of a collection.
        if (file.empty() || FT_New_Face(library, file.c_str(), 0, &faces[i])) {
            std::fprintf(stderr, "art: font %s %s not found (install fonts-wqy-microhei and fonts-dejavu-core)\n",
                         wants[i].family, wants[i].style);
            return false;
        }
    }
    return true;
}

void ShutdownFonts()
{
    for (FT_Face& f : faces)
        if (f) {
            FT_Done_Face(f);
            f = nullptr;
        }
    // The faces go before the library that owns them. With all pointers null again, InitFonts can
    // start afresh.
    if (library) FT_Done_FreeType(library);
    library = nullptr;
}

int MeasureText(const std::string& utf8, const TextStyle& style)
{
    int w = 0;
    std::vector<unsigned> cps = DecodeUtf8(utf8);
    for (size_t i = 0; i < cps.size(); ++i) {
        w += CachedGlyph(style, cps[i]).advance;
        // Tracking goes between characters only: three advances of 8 with tracking 1 make 26, not
        // 27.
        if (i + 1 < cps.size()) w += style.tracking;
    }
    return w;
}

TextRun RenderText(const std::string& utf8, const TextStyle& style)
{
    TextRun run;
    FT_Face face = FaceFor(style.face);
    SetSize(face, style.size);
    run.ascent = Ascent(face);
    run.descent = Descent(face);
    run.width = MeasureText(utf8, style);
    run.pad = 2 + int(std::ceil(style.embolden));
    // Room for marks that reach beyond the ascent (accents, CJK top strokes).
    int above = 2, below = 2;
    run.ascent += above;
    run.descent += below;
    run.mask = Mask(run.width + 2 * run.pad, run.ascent + run.descent);
    int pen = run.pad;
    for (unsigned c : DecodeUtf8(utf8)) {
        const Glyph& g = CachedGlyph(style, c);
        for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x) {
                // top counts upwards from the baseline, which is at mask row run.ascent here: with
                // ascent 15 and top 10 the glyph's first row is 5.
                int tx = pen + g.left + x, ty = run.ascent - g.top + y;
                if (tx < 0 || ty < 0 || tx >= run.mask.width() || ty >= run.mask.height()) continue;
                float& v = run.mask.ref(tx, ty);
                // The larger value wins where neighbouring glyphs overlap, so coverage never adds
                // up beyond 1.
                v = std::max(v, g.pixels[size_t(y) * g.w + x] / 255.0f);
            }
        pen += g.advance + style.tracking;
    }
    // The mask keeps its extra rows, so its baseline is now at row ascent + 2. DrawText and
    // InkRows subtract the same 2, and the three must change together.
    run.ascent -= above;  // callers place the font's own ascent
    return run;
}

// Fills each line greedily and falls back to the last break point. With letters 8 wide, a blank 4
// and maxWidth 30, "ab cd" reaches 36 at the d, goes back to the blank and gives "ab" and "cd".
std::vector<std::string> WrapText(const std::string& utf8, const TextStyle& style, int maxWidth)
{
    std::vector<std::string> lines;
    std::vector<unsigned> cps = DecodeUtf8(utf8);
    size_t start = 0;
    while (start < cps.size()) {
        // Skip blanks at a line start.
        while (start < cps.size() && cps[start] == ' ') ++start;
        if (start >= cps.size()) break;
        int w = 0;
        size_t i = start, lastBreak = std::string::npos;
        for (; i < cps.size(); ++i) {
            unsigned c = cps[i];
            if (c == '\n') break;
            if (i > start) {
                // A break at i means that character i starts the next line.
                bool canBreak = cps[i] == ' ' || ((IsCjk(c) || IsCjk(cps[i - 1])) && !IsClosingPunct(c));
                if (canBreak) lastBreak = i;
            }
            w += CachedGlyph(style, c).advance + (i > start ? style.tracking : 0);
            // The first character is always accepted, so each pass moves on even when maxWidth is
            // narrower than one glyph.
            if (w > maxWidth && i > start) break;
        }
        size_t end;
        if (i >= cps.size() || cps[i] == '\n') {
            end = i;
        } else {
            // A word without any break point is cut where it overflows.
            end = lastBreak != std::string::npos && lastBreak > start ? lastBreak : i;
        }
        size_t trimmed = end;
        while (trimmed > start && cps[trimmed - 1] == ' ') --trimmed;
        // Two newlines in a row give an empty line here, while one at the very end adds none.
        lines.push_back(Encode(cps, start, trimmed));
        start = end;
        if (start < cps.size() && cps[start] == '\n') ++start;
    }
    return lines;
}

int DrawText(Image& img, const std::string& utf8, const TextStyle& style, int x, int top, Align align,
             const TextLook& look)
{
    TextRun run = RenderText(utf8, style);
    int left = x;
    if (align == Align::Center) left = x - run.width / 2;
    if (align == Align::Right) left = x - run.width;
    int ox = left - run.pad;
    int oy = top - 2;  // the run keeps two rows above the ascent
    Mask m = run.mask;
    if (look.outline.a > 0 && look.outlineWidth > 0) {
        // The margin of 4 pixels on each side gives the outline room to grow; the offsets below
        // take it back.
        Mask grown(m.width() + 8, m.height() + 8);
        grown.unite(m, 4, 4);
        grown = grown.dilated(look.outlineWidth);
        if (look.shadow.a > 0) {
            // The shadow is cast by the outlined shape, not by the bare letters.
            Mask s = grown;
            if (look.shadowBlur > 0) s.blur(look.shadowBlur);
            img.fillMask(s, look.shadow, ox - 4 + look.shadowDx, oy - 4 + look.shadowDy);
        }
        img.fillMask(grown, look.outline, ox - 4, oy - 4);
    } else if (look.shadow.a > 0) {
        // Three sigma hold nearly all of a Gaussian: a blur of 0.8 gives ceil(2.4) + 1 = 4 pixels
        // of margin.
        int padShadow = int(std::ceil(look.shadowBlur * 3)) + 1;
        Mask s(m.width() + 2 * padShadow, m.height() + 2 * padShadow);
        s.unite(m, padShadow, padShadow);
        if (look.shadowBlur > 0) s.blur(look.shadowBlur);
        img.fillMask(s, look.shadow, ox - padShadow + look.shadowDx, oy - padShadow + look.shadowDy);
    }
    img.fillMask(m, look.fill, ox, oy);
    // The advance width only, without padding, outline or shadow.
    return run.width;
}

}  // namespace art

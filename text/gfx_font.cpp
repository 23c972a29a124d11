/*
 * Turns text into textured quads, one for each code unit that has a glyph. printFormatted formats
 * its arguments, converts the result to UTF-16 and passes it to drawText. drawText, measureText
 * and charAtPoint walk the text by the same pen rules and take each advance from charWidth, which
 * first has makeGlyph fill the shared glyph table. Measuring alone can therefore open the face and
 * create textures. A table entry whose texture is 0 counts as empty.
 */
#include "text/gfx_font.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <type_traits>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/glyph_rasteriser.h"

namespace {

// Each of the two counts on its own, so a CR LF pair moves down two lines.
bool IsLineBreak(char16_t c) { return c == u'\n' || c == u'\r'; }

// Half the size, rounded to the nearest integer, ties to even.
float HalfAdvance(float size)
{
    // Size 13 gives 6.5, and 6 is even, so it stays 6; size 15 gives 7.5, and 7 is odd, so it
    // becomes 8.
    const float half = size / 2;
    float whole = std::floor(half);
    const float rest = half - whole;
    if (rest > 0.5f || (rest == 0.5f && std::fmod(whole, 2.0f) != 0)) whole += 1;
    return whole;
}

// The glyph table is a megabyte and a half of which a run uses a few pages:
// fresh zero pages straight from the system cost memory only where a glyph
// is made, where clearing the table would touch every one of them.
template <typename Glyph>
Glyph* NewGlyphTable(size_t count)
{
    // No constructor or destructor is run on the entries, so Glyph must stay a type that needs
    // neither.
    static_assert(std::is_trivially_default_constructible_v<Glyph> && std::is_trivially_destructible_v<Glyph>,
                  "an empty glyph is all zero bytes");
    void* table = ReserveZeroPages(count * sizeof(Glyph));
    if (!table) throw std::bad_alloc();
    return static_cast<Glyph*>(table);
}

// Shared by all fonts, so each message is logged once per run and not once per font or size.
bool reportedNoFace = false;
bool reportedFace = false;

}  // namespace

// Members are initialised in the order the class declares them: the table comes before the engine,
// so a failed reservation throws before hgeCreate is called.
GfxFont::GfxFont(int size)
    : glyphs_(NewGlyphTable<Glyph>(kGlyphs)),
      size_(static_cast<float>(size)),
      engine_(hgeCreate(HGE_VERSION)),
      sprite_(0, 0, 0, 0, 0)
{
    sprite_.setColor(0xFFFFFFFF);
}

// Finding the face starts fontconfig, which reads the desktop's font
// configuration and caches: left to the first glyph, so that a screen
// without text starts without it.
void GfxFont::openFace()
{
    // Set before the search, so that a failed one is not repeated for every character.
    faceOpened_ = true;
    const int size = static_cast<int>(size_);
    rasteriser_ = GlyphRasteriser::Open({"宋体", "SimSun"}, "zh-cn", size);
    if (rasteriser_) {
        ascent_ = rasteriser_->ascent();
        if (!reportedFace) {
            reportedFace = true;
            engine_->System_Log("Text face: %s (%s)", rasteriser_->familyName(), rasteriser_->fileName());
        }
    } else if (!reportedNoFace) {
        reportedNoFace = true;
        engine_->System_Log("No font face for text of size %d: text is not drawn", size);
    }
}

// The byte count must match the one NewGlyphTable reserved, so both use kGlyphs entries.
void GfxFont::ReleaseTable::operator()(Glyph* table) const { ReleaseZeroPages(table, kGlyphs * sizeof(Glyph)); }

GfxFont::~GfxFont()
{
    // The table is still readable here, as members are destroyed only after this body. The
    // textures need the engine, so its reference is given up last.
    for (int c = 0; c < kGlyphs; ++c)
        if (glyphs_[c].texture) engine_->Texture_Free(glyphs_[c].texture);
    engine_->Release();
}

void GfxFont::printFormatted(float x, float y, const char* format, ...)
{
    if (!format) return;
    char buffer[10240];
    va_list args;
    va_start(args, format);
    // The first vsnprintf uses up args; a second pass needs a copy of its own, which must be ended
    // on every path out.
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return;
    }
    const char* text = buffer;
    // n leaves out the closing zero: 10239 characters still fit, 10240 take the second pass.
    if (size_t(n) >= sizeof buffer) {
        // Longer than the buffer: format it again at its full length.
        formatted_.assign(size_t(n) + 1, '\0');
        std::vsnprintf(formatted_.data(), formatted_.size(), format, again);
        text = formatted_.data();
    }
    va_end(again);

    // Read at each call, so a changed code page applies from the next text on.
    const char* codepage = engine_->System_GetState(HGE_CODEPAGE);
    if (!codepage || !*codepage) codepage = "GBK";
    if (!converter_ || converterCodepage_ != codepage) {
        converter_ = std::make_unique<CodeConverter>(NativeUtf16(), codepage);
        // A code page the system does not know is drawn as the fallback.
        if (!converter_->valid())
            converter_ = std::make_unique<CodeConverter>(NativeUtf16(), UsableCodePage(codepage).c_str());
        // The name asked for is kept, not the fallback's; otherwise an unknown code page would
        // rebuild the converter at every call.
        converterCodepage_ = codepage;
    }
    utf16Bytes_.clear();
    const char16_t mark = u'\uFFFD';
    // The replacement is passed as the mark's two bytes in memory order, matching the converter's
    // native UTF-16 output.
    converter_->convert(text, size_t(n), utf16Bytes_, std::string(reinterpret_cast<const char*>(&mark), 2));
    utf16_.assign(utf16Bytes_.size() / 2, u'\0');
    std::memcpy(utf16_.data(), utf16Bytes_.data(), utf16_.size() * 2);
    drawText(x, y, utf16_.c_str());
}

void GfxFont::drawText(float x, float y, const char16_t* text)
{
    if (!text) return;
    float pen = x;
    float top = y;
    for (const char16_t* p = text; *p; ++p) {
        const char16_t c = *p;
        if (IsLineBreak(c)) {
            pen = x;
            top += lineSpacing_ + size_;
            continue;
        }
        const float advance = charWidth(c);  // makes the glyph
        // The table ends at 0xFFFE, so 0xFFFF must be ruled out before indexing.
        if (c != 0xFFFF && glyphs_[c].texture) {
            const Glyph& g = glyphs_[c];
            sprite_.setTexture(g.texture);
            sprite_.setTextureRect(0, 0, g.w, g.h);
            sprite_.render(pen - g.offsetX, top - g.offsetY);
        }
        pen += advance + letterSpacing_;
    }
}

void GfxFont::setColor(DWORD color, int vertex) { sprite_.setColor(color, vertex); }

DWORD GfxFont::getColor(int vertex) { return sprite_.getColor(vertex); }

GfxFont::Extent GfxFont::measureText(const char16_t* text)
{
    Extent e{0, static_cast<int>(size_)};
    if (!text) return e;
    float line = 0;
    for (const char16_t* p = text; *p; ++p) {
        if (IsLineBreak(*p)) {
            // The step is cut to whole pixels at each break: size 16 with line spacing 2.5 adds
            // 18.
            e.height += static_cast<int>(lineSpacing_ + size_);
            if (static_cast<int>(line) > e.width) e.width = static_cast<int>(line);
            line = 0;
        } else {
            // Two Latin letters at size 16 with letter spacing 1 come to 2 * (8 + 1) = 18.
            line += charWidth(*p) + letterSpacing_;
        }
    }
    // The last line has no break after it, so it is compared here.
    if (static_cast<int>(line) > e.width) e.width = static_cast<int>(line);
    return e;
}

char16_t GfxFont::charAtPoint(const char16_t* text, float x, float y)
{
    if (!text) return 0;
    float pen = 0;
    float top = 0;
    for (const char16_t* p = text; *p; ++p) {
        const char16_t c = *p;
        // Every line break starts a new line, as it does when drawn.
        if (IsLineBreak(c)) {
            top += lineSpacing_ + size_;
            pen = 0;
            continue;
        }
        const float advance = charWidth(c);
        // Positive letter spacing leaves gaps that belong to no character: with advance 8 and
        // spacing 2, the first two cover (0, 8] and (10, 18], and x = 9 matches neither.
        if (pen < x && x <= pen + advance && top < y && y <= top + size_) return c;
        pen += advance + letterSpacing_;
    }
    return 0;
}

void GfxFont::setLetterSpacing(float value) { letterSpacing_ = value; }
void GfxFont::setLineSpacing(float value) { lineSpacing_ = value; }
float GfxFont::getLetterSpacing() { return letterSpacing_; }
float GfxFont::getLineSpacing() { return lineSpacing_; }
float GfxFont::getSize() { return size_; }

// The advance depends on the code unit and size alone, so layout is the same whether or not a
// glyph could be made. Each half of a surrogate pair advances the full size.
float GfxFont::charWidth(char16_t c)
{
    makeGlyph(c);
    return c < 0x2000 ? HalfAdvance(size_) : size_;
}

void GfxFont::makeGlyph(char16_t c)
{
    if (c >= kGlyphs || glyphs_[c].texture) return;
    if (!faceOpened_) openFace();
    if (!rasteriser_) return;
    GlyphBitmap bitmap;
    if (!rasteriser_->render(c, bitmap)) return;
    // Missing glyphs are tried again at their next use.
    const HTEXTURE texture = engine_->Texture_Create(bitmap.width, bitmap.height);
    if (!texture) return;
    // A glyph without bits still gets its texture and table entry, so it is not rasterised again.
    if (!bitmap.bits.empty()) {
        if (DWORD* texels = engine_->Texture_Lock(texture, false, 0, 0, 0, 0)) {
            const int stride = engine_->Texture_GetWidth(texture, false);
            for (int y = 0; y < bitmap.height; ++y)
                for (int x = 0; x < bitmap.width; ++x)
                    texels[size_t(y) * size_t(stride) + size_t(x)] = bitmap.bit(x, y) ? 0xFFFFFFFF : 0x00000000;
            engine_->Texture_Unlock(texture);
        }
    }
    Glyph& g = glyphs_[c];
    g.texture = texture;
    g.w = static_cast<float>(bitmap.width);
    g.h = static_cast<float>(bitmap.height);
    g.offsetX = static_cast<float>(-bitmap.originX);
    // drawText subtracts this, which puts the glyph's top at ascent minus originY below the line's
    // top: ascent 14 and originY 10 give -4, drawn 4 pixels down.
    g.offsetY = static_cast<float>(bitmap.originY - ascent_);
}

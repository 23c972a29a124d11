#include "platform/glyph_rasteriser.h"
#include "platform/library_calls.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <atomic>
#include <cmath>
#include <string>

namespace {

// FontConfig and FreeType are loaded when the first face is opened (the
// first glyph), not with the game: most runs show no text before the start
// menu, and the loader's work for them, with the libraries they bring, came
// before the first frame. Each call used, as a pointer into its library.
namespace lib {
#define TAVORINE_FONTCONFIG_CALLS(X) \
    X(FcInit)                        \
    X(FcPatternCreate)               \
    X(FcPatternAddString)            \
    X(FcLangSetCreate)               \
    X(FcLangSetAdd)                  \
    X(FcPatternAddLangSet)           \
    X(FcLangSetDestroy)              \
    X(FcPatternAddDouble)            \
    X(FcConfigSubstitute)            \
    X(FcDefaultSubstitute)           \
    X(FcFontMatch)                   \
    X(FcPatternDestroy)              \
    X(FcPatternGetString)            \
    X(FcPatternGetInteger)
#define TAVORINE_FREETYPE_CALLS(X) \
    X(FT_Init_FreeType)            \
    X(FT_Done_FreeType)            \
    X(FT_New_Face)                 \
    X(FT_Done_Face)                \
    X(FT_Set_Pixel_Sizes)          \
    X(FT_Load_Char)                \
    X(FT_Bitmap_Init)              \
    X(FT_Bitmap_Done)              \
    X(FT_Bitmap_Convert)
#define TAVORINE_POINTER(name) decltype(&::name) name = nullptr;
TAVORINE_FONTCONFIG_CALLS(TAVORINE_POINTER)
TAVORINE_FREETYPE_CALLS(TAVORINE_POINTER)
#undef TAVORINE_POINTER

// True once both libraries and every call are there; they stay loaded for
// the run.
bool Load()
{
    static platform::LibraryCalls fontconfig(
        "libfontconfig.so.1", [](void* library, bool& all) { TAVORINE_FONTCONFIG_CALLS(TAVORINE_LOOK_UP_CALL) });
    static platform::LibraryCalls freetype(
        "libfreetype.so.6", [](void* library, bool& all) { TAVORINE_FREETYPE_CALLS(TAVORINE_LOOK_UP_CALL) });
    return fontconfig.load() && freetype.load();
}
}  // namespace lib

std::atomic<size_t> rasterisedGlyphs{0};

struct FoundFace {
    std::string file;
    int index = 0;
};

bool FindFace(const std::vector<const char*>& families, const char* language, int pixelSize, FoundFace& found)
{
    if (!lib::FcInit()) return false;
    FcPattern* pattern = lib::FcPatternCreate();
    if (!pattern) return false;
    for (const char* family : families)
        lib::FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    if (language && *language) {
        FcLangSet* languages = lib::FcLangSetCreate();
        lib::FcLangSetAdd(languages, reinterpret_cast<const FcChar8*>(language));
        lib::FcPatternAddLangSet(pattern, FC_LANG, languages);
        lib::FcLangSetDestroy(languages);
    }
    lib::FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelSize);
    lib::FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    lib::FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = lib::FcFontMatch(nullptr, pattern, &result);
    lib::FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* file = nullptr;
    int index = 0;
    bool ok = lib::FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        found.file = reinterpret_cast<const char*>(file);
        if (lib::FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) found.index = index;
    }
    lib::FcPatternDestroy(match);
    return ok;
}

// Whether pixel (x, y) of a rendered FreeType bitmap is ink; grey bitmaps
// (a face's grey strikes) count from half coverage.
bool Ink(const FT_Bitmap& b, int x, int y)
{
    const unsigned char* row = b.buffer + std::ptrdiff_t(y) * b.pitch;
    if (b.pixel_mode == FT_PIXEL_MODE_MONO) return row[x / 8] & (0x80 >> (x % 8));
    return row[x] >= 128;
}

}  // namespace

struct GlyphRasteriser::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Bitmap converted;
    std::string file;
    std::string family;

    ~Face()
    {
        if (library) lib::FT_Bitmap_Done(library, &converted);
        if (face) lib::FT_Done_Face(face);
        if (library) lib::FT_Done_FreeType(library);
    }
};

std::unique_ptr<GlyphRasteriser> GlyphRasteriser::Open(const std::vector<const char*>& families, const char* language,
                                                       int pixelSize)
{
    if (pixelSize <= 0 || !lib::Load()) return nullptr;
    FoundFace found;
    if (!FindFace(families, language, pixelSize, found)) return nullptr;

    auto face = std::make_unique<Face>();
    lib::FT_Bitmap_Init(&face->converted);
    if (lib::FT_Init_FreeType(&face->library) != 0) {
        face->library = nullptr;
        return nullptr;
    }
    if (lib::FT_New_Face(face->library, found.file.c_str(), found.index, &face->face) != 0) {
        face->face = nullptr;
        return nullptr;
    }
    // The em height in pixels; a face with bitmap strikes uses the strike of
    // that size when it has one.
    if (lib::FT_Set_Pixel_Sizes(face->face, 0, FT_UInt(pixelSize)) != 0) return nullptr;
    face->file = found.file;
    face->family = face->face->family_name ? face->face->family_name : "";

    std::unique_ptr<GlyphRasteriser> r(new GlyphRasteriser());
    r->ascent_ = int(std::lround(face->face->size->metrics.ascender / 64.0));
    r->face_ = std::move(face);
    return r;
}

GlyphRasteriser::~GlyphRasteriser() = default;

const char* GlyphRasteriser::fileName() const { return face_->file.c_str(); }
const char* GlyphRasteriser::familyName() const { return face_->family.c_str(); }

bool GlyphRasteriser::render(uint32_t character, GlyphBitmap& out)
{
    FT_Face f = face_->face;
    const FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;
    if (lib::FT_Load_Char(f, character, flags) != 0) return false;
    ++rasterisedGlyphs;

    const FT_GlyphSlot slot = f->glyph;
    const FT_Bitmap* b = &slot->bitmap;
    if (b->pixel_mode != FT_PIXEL_MODE_MONO && b->pixel_mode != FT_PIXEL_MODE_GRAY) {
        if (lib::FT_Bitmap_Convert(face_->library, b, &face_->converted, 1) != 0) return false;
        // Converted levels run 0..num_grays-1; scale them to 0..255.
        FT_Bitmap& c = face_->converted;
        const int levels = c.num_grays > 1 ? c.num_grays - 1 : 1;
        for (unsigned y = 0; y < c.rows; ++y)
            for (unsigned x = 0; x < c.width; ++x) {
                unsigned char& v = c.buffer[std::ptrdiff_t(y) * c.pitch + x];
                v = static_cast<unsigned char>(v * 255 / levels);
            }
        c.pixel_mode = FT_PIXEL_MODE_GRAY;
        b = &c;
    }

    // The black box: embedded strikes come as whole cells, so cut them to
    // their ink.
    const int w = int(b->width), h = int(b->rows);
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (Ink(*b, x, y)) {
                if (x < x0) x0 = x;
                if (x > x1) x1 = x;
                if (y < y0) y0 = y;
                if (y > y1) y1 = y;
            }

    out.bits.clear();
    if (x1 < 0) {
        // Nothing to draw: a one-pixel blank box at the pen.
        out.width = 1;
        out.height = 1;
        out.originX = 0;
        out.originY = 0;
        out.pitch = 4;
        return true;
    }
    out.width = x1 - x0 + 1;
    out.height = y1 - y0 + 1;
    out.originX = slot->bitmap_left + x0;
    out.originY = slot->bitmap_top - y0;
    out.pitch = size_t((out.width + 31) / 32) * 4;
    out.bits.assign(out.pitch * size_t(out.height), 0);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            if (Ink(*b, x0 + x, y0 + y)) out.bits[size_t(y) * out.pitch + size_t(x) / 8] |= 0x80 >> (x % 8);
    return true;
}

size_t RasterisedGlyphCount() { return rasterisedGlyphs.load(); }

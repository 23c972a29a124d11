// The desktop's glyph rasteriser for the game's text: a face found by
// fontconfig, rendered by FreeType as 1-bit bitmaps (embedded bitmap strikes
// where the face has them, as a bitmap font would draw).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// One character's monochrome bitmap, cut to its black box (the smallest
// rectangle that holds every set pixel).
struct GlyphBitmap {
    // The black box in pixels; a blank character (space) reports 1 x 1 with
    // no bits, so that it still has a size.
    int width = 0;
    int height = 0;
    // The black box's top-left relative to the pen on the baseline: x to the
    // right, y upwards (a glyph rising 9 pixels above the baseline has 9).
    int originX = 0;
    int originY = 0;
    // One bit a pixel, most significant bit leftmost, each row padded to a
    // multiple of 32 bits; empty for a blank character.
    std::vector<uint8_t> bits;
    size_t pitch = 0;  // bytes a row

    bool bit(int x, int y) const
    {
        if (bits.empty() || x < 0 || y < 0 || x >= width || y >= height) return false;
        return bits[size_t(y) * pitch + size_t(x) / 8] & (0x80 >> (x % 8));
    }
};

class GlyphRasteriser {
public:
    // The face that fontconfig resolves from the families (in order of
    // preference) for the language, at pixelSize pixels per em. Null when no
    // face can be found or opened.
    static std::unique_ptr<GlyphRasteriser> Open(const std::vector<const char*>& families, const char* language,
                                                 int pixelSize);
    ~GlyphRasteriser();
    GlyphRasteriser(const GlyphRasteriser&) = delete;
    GlyphRasteriser& operator=(const GlyphRasteriser&) = delete;

    // Pixels from the baseline up to the top of the face's cell.
    int ascent() const { return ascent_; }
    // The file and family of the face in use (for the log).
    const char* fileName() const;
    const char* familyName() const;

    // Renders one UTF-32 character; false when the face cannot render it.
    // A character the face lacks renders as the face's missing-glyph shape.
    bool render(uint32_t character, GlyphBitmap& out);

private:
    GlyphRasteriser() = default;
    struct Face;
    std::unique_ptr<Face> face_;
    int ascent_ = 0;
};

// Characters rendered by every rasteriser so far; tests and benchmarks use it
// to see that glyphs are made once.
size_t RasterisedGlyphCount();

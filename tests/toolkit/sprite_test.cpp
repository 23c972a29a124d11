/*
 * Checks a textured rectangle drawn as a quad of four vertices: which part of the texture it
 * shows, where its corners land, and how colour, depth, blending and mirroring reach the vertices.
 * Some tests record what a render call submits and others read the sprite's quad directly. Texture
 * coordinates are scaled back to pixels first, so expected values stay the same for any texture
 * size. A plain box test comes first, and the last test follows the engine's reference count
 * through copying and assignment.
 */
#include <utility>

#include <gtest/gtest.h>

#include "toolkit/rect.h"
#include "toolkit/sprite.h"
#include "toolkit/toolkit_fixture.h"

namespace {

struct Point {
    float x, y;
};

// Texture coordinates of all four corners, in texture pixels.
std::vector<std::pair<float, float>> PixelCoords(const hgeQuad& q, float tw, float th)
{
    std::vector<std::pair<float, float>> out;
    // Undoes the division by the texture size, for example 0.25 * 128 = 32. Callers compare the
    // results exactly, which works because the sizes used are powers of two; a size such as 100
    // could round and fail.
    for (const hgeVertex& v : q.v) out.emplace_back(v.tx * tw, v.ty * th);
    return out;
}

// Corners are given in vertex order: top left, top right, bottom right, bottom left.
void ExpectCorners(const hgeQuad& q, Point p0, Point p1, Point p2, Point p3)
{
    const Point want[4] = {p0, p1, p2, p3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(q.v[i].x, want[i].x) << "vertex " << i;
        EXPECT_FLOAT_EQ(q.v[i].y, want[i].y) << "vertex " << i;
    }
}

using SpriteTest = EngineTest;

}  // namespace

TEST(RectTest, LeftAndTopEdgesInsideRightAndBottomOutside)
{
    const Rect r(0, 0, 10, 10);
    struct Case {
        float x, y;
        bool inside;
    } cases[] = {
        {0, 0, true},   {9.99f, 9.99f, true}, {5, 5, true},       {10, 5, false},
        {5, 10, false}, {10, 10, false},      {-0.01f, 5, false}, {5, -0.01f, false},
    };
    for (const Case& c : cases) EXPECT_EQ(r.contains(c.x, c.y), c.inside) << c.x << "," << c.y;

    Rect zero;  // an all-zero box contains nothing
    EXPECT_FALSE(zero.contains(0, 0));
    zero.set(2, 3, 4, 5);
    EXPECT_TRUE(zero.contains(2, 3));
    // The last two arguments of set are the right and bottom edges. Were they a width and height,
    // the box would reach to x = 6 and contain this point.
    EXPECT_FALSE(zero.contains(4, 3));
}

TEST_F(SpriteTest, ConstructorCutsSourceRectangleAndDrawsWithDefaults)
{
    const HTEXTURE tex = makeTexture(128, 64);
    // The expected coordinates rest on these exact sizes, so the test stops here if the texture
    // came out different.
    ASSERT_EQ(engine->Texture_GetWidth(tex), 128);
    ASSERT_EQ(engine->Texture_GetHeight(tex), 64);

    // Position, then size: the source area runs from (32,16) to (32+64, 16+32) = (96,48).
    Sprite s(tex, 32, 16, 64, 32);
    EXPECT_FLOAT_EQ(s.getWidth(), 64);
    EXPECT_FLOAT_EQ(s.getHeight(), 32);

    // Must be in place before render is called, as it records the quads submitted from then on.
    QuadCapture drawn;
    s.render(10, 20);
    // Guards the access to the first element below.
    ASSERT_EQ(drawn.quads.size(), 1u);
    const hgeQuad& q = drawn.quads[0];
    EXPECT_EQ(q.tex, tex);
    EXPECT_EQ(q.blend, BLEND_ALPHABLEND);
    const std::vector<std::pair<float, float>> want = {{32, 16}, {96, 16}, {96, 48}, {32, 48}};
    EXPECT_EQ(PixelCoords(q, 128, 64), want);
    for (const hgeVertex& v : q.v) {
        EXPECT_EQ(v.col, 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(v.z, 0.5f);
    }
    ExpectCorners(q, {10, 20}, {74, 20}, {74, 52}, {10, 52});
}

TEST_F(SpriteTest, WithoutTextureCoordinatesArePixels)
{
    // Without a texture the size counts as 1 by 1, so coordinates stay in pixels: 2+4 = 6 and 3+5
    // = 8.
    Sprite s(0, 2, 3, 4, 5);
    const std::vector<std::pair<float, float>> want = {{2, 3}, {6, 3}, {6, 8}, {2, 8}};
    EXPECT_EQ(PixelCoords(s.getQuad(), 1, 1), want);
    EXPECT_EQ(s.getTexture(), 0u);
}

TEST_F(SpriteTest, RenderPutsHotspotOnTheGivenPoint)
{
    Sprite s(makeTexture(32, 32), 0, 0, 32, 32);
    // The hotspot is subtracted from the given point: 100-16 = 84 for the near corner, and 84+32 =
    // 116 for the far one.
    s.hotX = 16;
    s.hotY = 16;
    s.blend = BLEND_COLORADD | BLEND_ZWRITE;
    // The second argument picks one vertex, here the bottom right; the others stay white.
    s.setColor(0x80FF0000, 2);
    // An index of -1 sets all four vertices. It has to come before the single-vertex call, or it
    // would overwrite the 0.75.
    s.setZ(0.25f, -1);
    s.setZ(0.75f, 3);

    QuadCapture drawn;
    s.render(100, 100);
    ASSERT_EQ(drawn.quads.size(), 1u);
    const hgeQuad& q = drawn.quads[0];
    ExpectCorners(q, {84, 84}, {116, 84}, {116, 116}, {84, 116});
    EXPECT_EQ(q.blend, BLEND_COLORADD | BLEND_ZWRITE);
    const DWORD colours[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0x80FF0000, 0xFFFFFFFF};
    const float depths[4] = {0.25f, 0.25f, 0.25f, 0.75f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q.v[i].col, colours[i]) << "vertex " << i;
        EXPECT_FLOAT_EQ(q.v[i].z, depths[i]) << "vertex " << i;
    }
}

TEST_F(SpriteTest, RenderStretchedIgnoresHotspot)
{
    Sprite s(makeTexture(32, 32), 0, 0, 32, 32);
    s.hotX = 16;
    s.hotY = 8;
    QuadCapture drawn;
    // Takes two opposite corners, not a size, so the quad ends at (50,80). The hotspot set above
    // would shift it if it were applied.
    s.renderStretched(10, 20, 50, 80);
    ASSERT_EQ(drawn.quads.size(), 1u);
    ExpectCorners(drawn.quads[0], {10, 20}, {50, 20}, {50, 80}, {10, 80});
    const std::vector<std::pair<float, float>> whole = {{0, 0}, {32, 0}, {32, 32}, {0, 32}};
    EXPECT_EQ(PixelCoords(drawn.quads[0], 32, 32), whole);
}

TEST_F(SpriteTest, FlipSwapsCornersAndUndoes)
{
    const HTEXTURE tex = makeTexture(64, 64);
    // Corners of the unmirrored rectangle (8,8)-(40,24), in vertex order.
    const std::pair<float, float> tl{8, 8}, tr{40, 8}, br{40, 24}, bl{8, 24};
    struct Case {
        bool fx, fy;
        std::vector<std::pair<float, float>> want;
    } cases[] = {
        {false, false, {tl, tr, br, bl}},
        {true, false, {tr, tl, bl, br}},
        {false, true, {bl, br, tr, tl}},
        {true, true, {br, bl, tl, tr}},
    };
    for (const Case& c : cases) {
        // A new sprite for each row, so no mirroring carries over from the row before.
        Sprite s(tex, 8, 8, 32, 16);
        s.setFlip(c.fx, c.fy);
        EXPECT_EQ(PixelCoords(s.getQuad(), 64, 64), c.want) << c.fx << c.fy;
        EXPECT_EQ(s.getFlipX(), c.fx);
        EXPECT_EQ(s.getFlipY(), c.fy);
        s.setFlip(c.fx, c.fy);  // asking again changes nothing
        EXPECT_EQ(PixelCoords(s.getQuad(), 64, 64), c.want) << c.fx << c.fy;
        // Clearing both flags must bring back the first row's order from any mirrored state.
        s.setFlip(false, false);
        EXPECT_EQ(PixelCoords(s.getQuad(), 64, 64), cases[0].want) << c.fx << c.fy;
    }
}

TEST_F(SpriteTest, SetTextureRectKeepsMirroring)
{
    Sprite s(makeTexture(128, 128), 0, 0, 64, 64);
    s.setFlip(true, true);
    s.setTextureRect(32, 16, 16, 8);
    EXPECT_TRUE(s.getFlipX());
    EXPECT_TRUE(s.getFlipY());
    EXPECT_FLOAT_EQ(s.getWidth(), 16);
    EXPECT_FLOAT_EQ(s.getHeight(), 8);
    // The new area is (32,16)-(48,24). Mirrored both ways, the top left vertex shows its bottom
    // right corner, (48,24).
    const std::vector<std::pair<float, float>> mirrored = {{48, 24}, {32, 24}, {32, 16}, {48, 16}};
    EXPECT_EQ(PixelCoords(s.getQuad(), 128, 128), mirrored);

    // Without size adjustment the picture keeps its size but shows the new rectangle.
    s.setFlip(false, false);
    // The sprite stays 16 by 8 while its coordinates now span 32 by 32 texture pixels, so the
    // picture is drawn shrunk.
    s.setTextureRect(0, 0, 32, 32, false);
    EXPECT_FLOAT_EQ(s.getWidth(), 16);
    EXPECT_FLOAT_EQ(s.getHeight(), 8);
    EXPECT_FLOAT_EQ(s.getSourceX(), 0);
    const std::vector<std::pair<float, float>> plain = {{0, 0}, {32, 0}, {32, 32}, {0, 32}};
    EXPECT_EQ(PixelCoords(s.getQuad(), 128, 128), plain);
}

TEST_F(SpriteTest, SetTextureKeepsThePixelRectangle)
{
    const HTEXTURE small = makeTexture(64, 64);
    const HTEXTURE large = makeTexture(128, 256);
    Sprite s(small, 16, 16, 32, 32);
    const std::vector<std::pair<float, float>> rect = {{16, 16}, {48, 16}, {48, 48}, {16, 48}};

    // The stored coordinates have to be rescaled for the new size: a left edge at 16 pixels goes
    // from 16/64 = 0.25 to 16/128 = 0.125.
    s.setTexture(large);
    EXPECT_EQ(s.getTexture(), large);
    EXPECT_EQ(PixelCoords(s.getQuad(), 128, 256), rect);
    s.setTexture(0);  // no texture counts as 1 by 1
    EXPECT_EQ(PixelCoords(s.getQuad(), 1, 1), rect);
    s.setTexture(small);
    EXPECT_EQ(PixelCoords(s.getQuad(), 64, 64), rect);
}

TEST_F(SpriteTest, CopiesHoldTheirOwnEngineReferenceAndPicture)
{
    const HTEXTURE tex = makeTexture(64, 64);
    // Taken as a baseline after the texture is made, so the checks below count only references
    // held by sprites.
    const int before = hgetest::ReferenceCount();
    Sprite original(tex, 0, 0, 16, 16);
    EXPECT_EQ(hgetest::ReferenceCount(), before + 1);
    {
        Sprite copy(original);
        EXPECT_EQ(hgetest::ReferenceCount(), before + 2);
        // A sprite without a texture holds an engine reference too.
        Sprite other(0, 0, 0, 1, 1);
        EXPECT_EQ(hgetest::ReferenceCount(), before + 3);
        // Both sides already own a reference, so the count must stay level while the texture
        // handle is taken over.
        other = original;  // assignment moves no reference
        EXPECT_EQ(hgetest::ReferenceCount(), before + 3);
        EXPECT_EQ(other.getTexture(), tex);

        copy.setFlip(true, false);
        copy.hotX = 4;
        EXPECT_FALSE(original.getFlipX());
        EXPECT_FLOAT_EQ(original.hotX, 0);
    }
    // Leaving the block destroyed two sprites, and each gave back its own reference.
    EXPECT_EQ(hgetest::ReferenceCount(), before + 1);
}

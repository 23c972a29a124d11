/*
 * Drives the engine through its HGE interface and checks three results: the pixels on screen, the
 * texels and sizes of textures, and the lines written to the log. A drawing test opens a scene,
 * clears it to a known colour, draws quads and reads pixels back while the scene is still open.
 * Log and quad observers are lambdas that hold references to a test's local variables, so they
 * have to be cleared before those variables go. The second half writes picture files into a
 * temporary directory and follows them through header checks, decoding on first use or ahead of
 * it, letting go, and decoding again from the file. The last test runs without the shared fixture,
 * because it needs a texture that exists before the engine starts and after it stops.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>

#include "engine/engine_fixture.h"

namespace {

// Adds two helpers to the engine fixture, so that a test can make a one-colour texture and draw a
// quad in a single expression.
class GfxTest : public EngineTest {
protected:
    // A texture whose every texel is `argb`.
    HTEXTURE Solid(int w, int h, DWORD argb)
    {
        HTEXTURE t = hge->Texture_Create(w, h);
        DWORD* p = hge->Texture_Lock(t, false);
        // The loop runs over the size of the texture, which can be larger than the size asked for:
        // a 3x3 request gives rows of 4. Filling the padding too keeps a foreign colour from
        // showing at the edges of a quad that spans the whole texture.
        for (int i = 0; i < hge->Texture_GetWidth(t) * hge->Texture_GetHeight(t); ++i) p[i] = argb;
        hge->Texture_Unlock(t);
        return t;
    }

    // Gfx_RenderQuad wants a pointer, and the address of a temporary can't be taken directly.
    // Bound to this reference, the result of MakeQuad lives until the call is over.
    void Draw(const hgeQuad& q) { hge->Gfx_RenderQuad(&q); }
};

// One row of the blending table. The rows are filled in by position, so a change in the order of
// the fields has to be made in the table below as well.
struct BlendCase {
    const char* name;
    DWORD background;
    DWORD texel;  // 0: untextured
    DWORD vertex;
    int blend;
    // Worked out by hand from the other fields and compared with ColorNear, which leaves room for
    // rounding in the renderer.
    DWORD expected;
};

// Joins the drawing helpers to a table row, which the test body gets from GetParam.
class QuadBlending : public GfxTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(QuadBlending, MixesTexelVertexAndBackground)
{
    const BlendCase& c = GetParam();
    // A texel of 0 leaves the handle at 0, so the quad is drawn in its vertex colour alone. The
    // Texture_Free at the end then gets 0 as well, which the engine accepts.
    HTEXTURE tex = c.texel ? Solid(4, 4, c.texel) : 0;
    ASSERT_TRUE(hge->Gfx_BeginScene(0));
    hge->Gfx_Clear(c.background);
    Draw(MakeQuad(8, 8, 56, 56, c.vertex, tex, c.blend));
    EXPECT_TRUE(ColorNear(PixelAt(32, 32), c.expected));
    // A corner the quad doesn't reach has to keep the clear colour. This catches a blend that is
    // right in the middle but spills over the edges.
    EXPECT_TRUE(ColorNear(PixelAt(4, 4), c.background)) << "outside the quad";
    hge->Gfx_EndScene();
    hge->Texture_Free(tex);
}

// Alpha 0x80 is 128/255, about one half. Red at that alpha over blue gives red 0x80 and leaves
// blue 0x7F. Added to 0x404040 instead, 0xFF2000 gives 0x40+0x80=0xC0 for red and 0x40+0x10=0x50
// for green, and leaves blue at 0x40. Two alphas of 0x80 multiply to 128*128/255, about 0x40. The
// lambda turns the name field into the test's name, so names must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, QuadBlending,
    ::testing::Values(
        BlendCase{"UntexturedOpaque", 0xFFFFFFFF, 0, 0xFF336699, BLEND_DEFAULT, 0xFF336699},
        BlendCase{"UntexturedAlphaBlend", 0xFF0000FF, 0, 0x80FF0000, BLEND_DEFAULT, 0xFF80007F},
        BlendCase{"UntexturedAdditive", 0xFF404040, 0, 0x80FF2000, BLEND_COLORMUL | BLEND_ALPHAADD, 0xFFC05040},
        BlendCase{"UntexturedAdditiveSaturates", 0xFFFFFFFF, 0, 0xFF804000, BLEND_ALPHAADD, 0xFFFFFFFF},
        BlendCase{"VertexColourMultipliesTexel", 0xFF000000, 0xFF808080, 0xFF00FF80, BLEND_DEFAULT, 0xFF008040},
        BlendCase{"TexelAlphaBlends", 0xFF0000FF, 0x80FF0000, 0xFFFFFFFF, BLEND_DEFAULT, 0xFF80007F},
        BlendCase{"VertexAlphaBlends", 0xFF0000FF, 0xFFFF0000, 0x80FFFFFF, BLEND_DEFAULT, 0xFF80007F},
        BlendCase{"TexelAndVertexAlphaMultiply", 0xFF000000, 0x80FFFFFF, 0x80FFFFFF, BLEND_DEFAULT, 0xFF404040},
        BlendCase{"TexturedAdditive", 0xFF202020, 0xFF00FF00, 0x80FFFFFF, BLEND_ALPHAADD, 0xFF20A020},
        // No colour-add in SDL_Renderer: drawn as colour multiply.
        BlendCase{"ColourAddFallsBackToMultiply", 0xFF000000, 0xFF808080, 0xFF00FF80, BLEND_COLORADD | BLEND_ALPHABLEND,
                  0xFF008040}),
    [](const auto& info) { return std::string(info.param.name); });

// Three quads carry the same two unsupported flags. The log must name each flag one time, not once
// per quad, or a game that uses such a flag in every frame would fill its log.
TEST_F(GfxTest, UnsupportedBlendFlagsAreLoggedOnce)
{
    std::vector<std::string> lines;
    // Collects the lines in a local vector held by reference. The observer is taken off again
    // before the counting starts.
    hgetest::SetLogObserver([&](const std::string& l) { lines.push_back(l); });
    hge->Gfx_BeginScene(0);
    for (int i = 0; i < 3; ++i)
        Draw(MakeQuad(0, 0, 8, 8, 0xFFFFFFFF, 0, BLEND_COLORADD | BLEND_ZWRITE | BLEND_ALPHABLEND));
    hge->Gfx_EndScene();
    hgetest::SetLogObserver(nullptr);
    int colorAdd = 0, zWrite = 0;
    for (const std::string& l : lines) {
        // The comparison gives 0 or 1, so this counts lines that mention the flag. One line naming
        // both flags would count for both.
        colorAdd += l.find("BLEND_COLORADD") != std::string::npos;
        zWrite += l.find("BLEND_ZWRITE") != std::string::npos;
    }
    EXPECT_EQ(colorAdd, 1);
    EXPECT_EQ(zWrite, 1);
}

TEST_F(GfxTest, VertexColoursAreInterpolated)
{
    // The colour passed here is a placeholder, since the next two lines set all four corners.
    // Corners 0 and 3 are on the left, 1 and 2 on the right.
    hgeQuad q = MakeQuad(0, 0, 64, 64, 0);
    q.v[0].col = q.v[3].col = 0xFFFF0000;  // left edge red
    q.v[1].col = q.v[2].col = 0xFF0000FF;  // right edge blue
    hge->Gfx_BeginScene(0);
    hge->Gfx_Clear(0xFF000000);
    Draw(q);
    // Pixel centres lie half a pixel in. At x=1 the blend is 1.5/64 of the way across, so red is
    // about 249 and blue about 6, which a tolerance of 12 accepts.
    EXPECT_TRUE(ColorNear(PixelAt(1, 32), 0xFFFF0000, 12));
    EXPECT_TRUE(ColorNear(PixelAt(62, 32), 0xFF0000FF, 12));
    EXPECT_TRUE(ColorNear(PixelAt(32, 32), 0xFF800080, 12));
    hge->Gfx_EndScene();
}

// A 4x4 texture in four 2x2 quadrants.
constexpr DWORD kTopLeft = 0xFFFF0000, kTopRight = 0xFF00FF00, kBottomLeft = 0xFF0000FF, kBottomRight = 0xFFFFFF00;

// Takes the engine as a parameter because it is a free function and can't reach the fixture's
// member.
HTEXTURE Quadrants(HGE* hge)
{
    HTEXTURE t = hge->Texture_Create(4, 4);
    DWORD* p = hge->Texture_Lock(t, false);
    // The row step of 4 is right because 4 is already a power of two and the texture gets no
    // padding.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            p[y * 4 + x] = y < 2 ? (x < 2 ? kTopLeft : kTopRight) : (x < 2 ? kBottomLeft : kBottomRight);
    hge->Texture_Unlock(t);
    return t;
}

TEST_F(GfxTest, TextureCoordinatesPickTheTexels)
{
    // With filtering on, pixels near a quadrant's border would mix in the neighbouring colour.
    // Pixel (34, 2) of the second quad falls at texel 2.16, close enough to texel 1 to pick up
    // some of its red.
    hge->System_SetState(HGE_TEXTUREFILTER, false);
    HTEXTURE t = Quadrants(hge);
    hge->Gfx_BeginScene(0);
    hge->Gfx_Clear(0xFF000000);

    // The whole texture, four times enlarged.
    Draw(MakeQuad(0, 0, 32, 32, 0xFFFFFFFF, t));
    EXPECT_TRUE(ColorNear(PixelAt(4, 4), kTopLeft));
    EXPECT_TRUE(ColorNear(PixelAt(28, 4), kTopRight));
    EXPECT_TRUE(ColorNear(PixelAt(4, 28), kBottomLeft));
    EXPECT_TRUE(ColorNear(PixelAt(28, 28), kBottomRight));

    // The top-right quadrant only.
    Draw(MakeQuad(32, 0, 64, 32, 0xFFFFFFFF, t, BLEND_DEFAULT, 0.5f, 0, 1, 0.5f));
    EXPECT_TRUE(ColorNear(PixelAt(34, 2), kTopRight));
    EXPECT_TRUE(ColorNear(PixelAt(62, 30), kTopRight));

    // Mirrored horizontally: the right-hand texels on the left.
    Draw(MakeQuad(0, 32, 32, 64, 0xFFFFFFFF, t, BLEND_DEFAULT, 1, 0, 0, 1));
    // With u running from 1 down to 0, the left edge of the quad shows the right edge of the
    // texture. The rows keep their order, so the bottom-right colour turns up at the bottom left.
    EXPECT_TRUE(ColorNear(PixelAt(4, 36), kTopRight));
    EXPECT_TRUE(ColorNear(PixelAt(28, 36), kTopLeft));
    EXPECT_TRUE(ColorNear(PixelAt(4, 60), kBottomRight));
    hge->Gfx_EndScene();
    hge->Texture_Free(t);
}

TEST_F(GfxTest, CoordinatesAreFractionsOfThePaddedTexture)
{
    hge->System_SetState(HGE_TEXTUREFILTER, false);
    // 3x3 image in a 4x4 texture: texel (2, 2) is at 2/4..3/4.
    HTEXTURE t = hge->Texture_Create(3, 3);
    // The index 2*4+2 and the coordinates 0.5 to 0.75 both rest on this width, so the test stops
    // here if the padding rule changes.
    ASSERT_EQ(hge->Texture_GetWidth(t), 4);
    DWORD* p = hge->Texture_Lock(t, false);
    p[2 * 4 + 2] = 0xFF00FFFF;
    hge->Texture_Unlock(t);
    hge->Gfx_BeginScene(0);
    hge->Gfx_Clear(0xFF000000);
    // Pixel (8, 8) is 8.5/16 of the way in, at u = 0.5 + 0.25*0.53 = 0.63. Times 4 that is 2.53,
    // inside texel 2. If coordinates were fractions of the 3x3 picture, it would be 1.9, inside
    // texel 1, which isn't set.
    Draw(MakeQuad(0, 0, 16, 16, 0xFFFFFFFF, t, BLEND_DEFAULT, 0.5f, 0.5f, 0.75f, 0.75f));
    EXPECT_TRUE(ColorNear(PixelAt(8, 8), 0xFF00FFFF));
    hge->Gfx_EndScene();
    hge->Texture_Free(t);
}

TEST_F(GfxTest, OneToOneDrawsStayCrispWithFiltering)
{
    ASSERT_TRUE(hge->System_GetState(HGE_TEXTUREFILTER)) << "filtering is on by default";
    HTEXTURE t = hge->Texture_Create(8, 8);
    DWORD* p = hge->Texture_Lock(t, false);
    // In a checkerboard every direct neighbour has the opposite colour, so a sampling point off by
    // a fraction of a texel would turn black and white into greys.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) p[y * 8 + x] = (x + y) % 2 ? 0xFF000000 : 0xFFFFFFFF;
    hge->Texture_Unlock(t);

    hge->Gfx_BeginScene(0);
    hge->Gfx_Clear(0xFF808080);
    Draw(MakeQuad(10, 20, 18, 28, 0xFFFFFFFF, t));
    std::vector<uint32_t> drawn = hgetest::ReadPixels(10, 20, 8, 8);
    // Guards the loop below, which would read past the end of a shorter result.
    ASSERT_EQ(drawn.size(), 64u);
    // Alpha is forced to opaque on the screen's side so that just the colour is compared. The
    // texels are read through the pointer from the earlier lock, so the texture has to stay alive
    // until this loop is done.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(drawn[i] | 0xFF000000u, p[i]) << "texel " << i % 8 << "," << i / 8;
    hge->Gfx_EndScene();
    hge->Texture_Free(t);
}

TEST_F(GfxTest, ClippingLimitsDrawingUntilSwitchedOff)
{
    hge->Gfx_BeginScene(0);
    hge->Gfx_Clear(0xFFFFFFFF);
    // The arguments are x, y, width and height. The last column inside is 10+30-1=39 and the last
    // row 20+15-1=34, while column 40 and row 35 are already outside. The checks below sit on both
    // sides of these edges.
    hge->Gfx_SetClipping(10, 20, 30, 15);
    Draw(MakeQuad(0, 0, 64, 64, 0xFFFF0000));
    EXPECT_TRUE(ColorNear(PixelAt(10, 20), 0xFFFF0000)) << "top-left corner inside";
    EXPECT_TRUE(ColorNear(PixelAt(39, 34), 0xFFFF0000)) << "bottom-right corner inside";
    EXPECT_TRUE(ColorNear(PixelAt(9, 25), 0xFFFFFFFF));
    EXPECT_TRUE(ColorNear(PixelAt(40, 25), 0xFFFFFFFF));
    EXPECT_TRUE(ColorNear(PixelAt(20, 19), 0xFFFFFFFF));
    EXPECT_TRUE(ColorNear(PixelAt(20, 35), 0xFFFFFFFF));

    hge->Gfx_SetClipping();
    Draw(MakeQuad(0, 0, 64, 64, 0xFF0000FF));
    EXPECT_TRUE(ColorNear(PixelAt(2, 2), 0xFF0000FF));
    EXPECT_TRUE(ColorNear(PixelAt(61, 61), 0xFF0000FF));

    // A zero size also switches it off.
    hge->Gfx_SetClipping(0, 0, 8, 8);
    // The 8x8 clip set just before gives this call something to remove. If it stayed in force, the
    // check at (40, 40) would find the blue of the previous quad.
    hge->Gfx_SetClipping(0, 0, 0, 0);
    Draw(MakeQuad(0, 0, 64, 64, 0xFF00FF00));
    EXPECT_TRUE(ColorNear(PixelAt(40, 40), 0xFF00FF00));
    hge->Gfx_EndScene();
}

TEST_F(GfxTest, ClippingKeepsTexturesAndBlendingRight)
{
    hge->System_SetState(HGE_TEXTUREFILTER, false);
    HTEXTURE q = Quadrants(hge);
    hge->Gfx_BeginScene(0);
    hge->Gfx_Clear(0xFF000000);
    // Leaves columns and rows 20 to 43 open. The colour borders of the enlarged texture lie at 32,
    // so a piece of each quadrant stays visible and a clip that shifted the texture coordinates
    // would show.
    hge->Gfx_SetClipping(20, 20, 24, 24);

    // Scaled: each texel 16x16 screen pixels; the clip cuts into all four quadrants.
    Draw(MakeQuad(0, 0, 64, 64, 0xFFFFFFFF, q));
    EXPECT_TRUE(ColorNear(PixelAt(21, 21), kTopLeft));
    EXPECT_TRUE(ColorNear(PixelAt(42, 21), kTopRight));
    EXPECT_TRUE(ColorNear(PixelAt(21, 42), kBottomLeft));
    EXPECT_TRUE(ColorNear(PixelAt(42, 42), kBottomRight));
    EXPECT_TRUE(ColorNear(PixelAt(19, 30), 0xFF000000));

    // Additive under the clip.
    Draw(MakeQuad(0, 0, 64, 64, 0x80FFFFFF, 0, BLEND_ALPHAADD));
    // White at alpha 0x80 adds 0x80 to each channel. The red quadrant is full already and stays at
    // 0xFF, while green and blue rise from 0 to 0x80.
    EXPECT_TRUE(ColorNear(PixelAt(21, 21), 0xFFFF8080));
    EXPECT_TRUE(ColorNear(PixelAt(10, 10), 0xFF000000));

    // One to one, cut by the clip's edge: the texels that show are exact.
    HTEXTURE checker = hge->Texture_Create(8, 8);
    DWORD* p = hge->Texture_Lock(checker, false);
    for (int i = 0; i < 64; ++i) p[i] = (i % 8 + i / 8) % 2 ? 0xFF0000FF : 0xFFFFFF00;
    hge->Texture_Unlock(checker);
    Draw(MakeQuad(16, 16, 24, 24, 0xFFFFFFFF, checker));
    // The quad starts at 16 and the clip at 20, so its last four rows and columns show. Taking 16
    // off gives the texel: pixel (20, 20) must show texel (4, 4), not texel (0, 0) moved to the
    // edge of the clip.
    for (int y = 20; y < 24; ++y)
        for (int x = 20; x < 24; ++x) EXPECT_EQ(PixelAt(x, y), p[(y - 16) * 8 + (x - 16)]) << x << "," << y;
    // Texel (2, 2) is yellow and the screen is black here, so the two differ as long as nothing
    // was drawn.
    EXPECT_NE(PixelAt(18, 18), p[2 * 8 + 2]) << "outside the clip";
    hge->Gfx_SetClipping();
    hge->Gfx_EndScene();
    hge->Texture_Free(q);
    hge->Texture_Free(checker);
}

// A script may give a sprite a rectangle of 10^8 pixels: the software
// renderer would want gigabytes for it. Such a quad is not drawn and the log
// says so, once; a few screens across still draw.
TEST_F(GfxTest, QuadsFarLargerThanTheScreenAreLeftOut)
{
    hge->System_SetState(HGE_TEXTUREFILTER, false);
    HTEXTURE t = Solid(4, 4, 0xFF00FF00);
    int logged = 0;
    hgetest::SetLogObserver(
        [&](const std::string& l) { logged += l.find("more than four screens") != std::string::npos; });
    hge->Gfx_BeginScene(0);
    hge->Gfx_Clear(0xFF000000);
    Draw(MakeQuad(0, 0, 1e8f, 5, 0xFFFFFFFF, t));
    // Infinity has to be caught by the same check: it can't be turned into a usable pixel count,
    // and it must not slip through a comparison of sizes.
    Draw(MakeQuad(10, 10, 20, std::numeric_limits<float>::infinity(), 0xFFFFFFFF, t));
    // The point lies inside the first huge quad, and (15, 15) inside the second, so black at both
    // shows that the quads were dropped whole and not cut down to the screen.
    EXPECT_TRUE(ColorNear(PixelAt(2, 2), 0xFF000000));
    EXPECT_TRUE(ColorNear(PixelAt(15, 15), 0xFF000000));
    Draw(MakeQuad(-64, -64, 128, 128, 0xFFFFFFFF, t));  // three screens of 64
    EXPECT_TRUE(ColorNear(PixelAt(32, 32), 0xFF00FF00));
    hge->Gfx_EndScene();
    hgetest::SetLogObserver(nullptr);
    hge->Texture_Free(t);
    EXPECT_EQ(logged, 1);
}

TEST_F(GfxTest, LineIsOnePixelInItsColour)
{
    hge->Gfx_BeginScene(0);
    hge->Gfx_Clear(0xFFFFFFFF);
    hge->Gfx_RenderLine(4, 10, 40, 10, 0xFFFF0000);
    EXPECT_TRUE(ColorNear(PixelAt(20, 10), 0xFFFF0000));
    EXPECT_TRUE(ColorNear(PixelAt(20, 12), 0xFFFFFFFF));
    // Column 50 lies past the end of the line at 40, so this checks its length, as the check
    // before it does its thickness.
    EXPECT_TRUE(ColorNear(PixelAt(50, 10), 0xFFFFFFFF));
    hge->Gfx_EndScene();
}

TEST_F(GfxTest, ChangedPixelsAreUploadedAgain)
{
    HTEXTURE t = Solid(4, 4, 0xFFFF0000);
    hge->Gfx_BeginScene(0);
    // The first draw matters: it lets the renderer take its copy of the texels, so the change
    // below has to replace a copy that is already in use.
    Draw(MakeQuad(0, 0, 16, 16, 0xFFFFFFFF, t));
    EXPECT_TRUE(ColorNear(PixelAt(8, 8), 0xFFFF0000));

    DWORD* p = hge->Texture_Lock(t, false);
    for (int i = 0; i < 16; ++i) p[i] = 0xFF0000FF;
    // The unlock ends the writing. The next draw, in the same scene, must show the new texels and
    // not the ones drawn before.
    hge->Texture_Unlock(t);
    Draw(MakeQuad(0, 0, 16, 16, 0xFFFFFFFF, t));
    EXPECT_TRUE(ColorNear(PixelAt(8, 8), 0xFF0000FF));

    // Locked read-only, writes are not meant to show; the texel data itself
    // is shared, so read back what is there.
    EXPECT_EQ(hge->Texture_Lock(t, true)[5], 0xFF0000FFu);
    hge->Texture_Unlock(t);
    hge->Gfx_EndScene();
    hge->Texture_Free(t);
}

TEST_F(GfxTest, LockedRectangleStartsAtItsCornerWithTextureWideRows)
{
    HTEXTURE t = hge->Texture_Create(5, 6);  // texture 8x8
    // Keeps the start of the texel data, to measure where the partial lock begins.
    DWORD* whole = hge->Texture_Lock(t, false);
    hge->Texture_Unlock(t);
    DWORD* part = hge->Texture_Lock(t, false, 2, 3, 2, 2);
    ASSERT_NE(part, nullptr);
    // Row 3 of an 8-wide texture starts at 24, and column 2 makes it 26.
    EXPECT_EQ(part, whole + 3 * 8 + 2);
    // A step of one row is the texture's width, 8, and not the locked width, 2. From index 26 this
    // reaches 34, which is 4*8+2 in the check below.
    part[8] = 0xFF123456;  // next row
    hge->Texture_Unlock(t);
    EXPECT_EQ(hge->Texture_Lock(t)[4 * 8 + 2], 0xFF123456u);
    hge->Texture_Unlock(t);
    // Columns 7 and 8 are asked for, but the last one is 7. A lock that is refused gives null and
    // is not followed by an unlock.
    EXPECT_EQ(hge->Texture_Lock(t, false, 7, 7, 2, 1), nullptr) << "runs past the texture";
    EXPECT_EQ(hge->Texture_Lock(t, false, -1, 0, 1, 1), nullptr);
    hge->Texture_Free(t);
}

// Game scripts may pass on a handle they never got, so the calls here must return 0 or null, or do
// nothing. Sizes of zero or less give no texture either.
TEST_F(GfxTest, NullHandlesAreHarmless)
{
    EXPECT_EQ(hge->Texture_GetWidth(0), 0);
    EXPECT_EQ(hge->Texture_GetHeight(0, true), 0);
    EXPECT_EQ(hge->Texture_Lock(0), nullptr);
    hge->Texture_Unlock(0);
    hge->Texture_Free(0);
    EXPECT_EQ(hge->Texture_Load(nullptr), 0u);
    EXPECT_EQ(hge->Texture_Create(0, 4), 0u);
    EXPECT_EQ(hge->Texture_Create(4, -1), 0u);

    hge->Gfx_BeginScene(0);
    hge->Gfx_Clear(0xFF000000);
    hge->Gfx_RenderQuad(nullptr);
    // A freed texture's handle draws as an untextured quad.
    HTEXTURE t = Solid(2, 2, 0xFF00FF00);
    // Freed twice on purpose, and then drawn with. The handle must be recognised as no longer
    // valid: the quad comes out in its red vertex colour, not in the texture's green.
    hge->Texture_Free(t);
    hge->Texture_Free(t);
    Draw(MakeQuad(0, 0, 16, 16, 0xFFFF0000, t));
    EXPECT_TRUE(ColorNear(PixelAt(8, 8), 0xFFFF0000));
    hge->Gfx_EndScene();
}

TEST_F(GfxTest, RenderTargetsAreRefused)
{
    // A refused call must not leave a scene open, so there is no Gfx_EndScene for it and the next
    // Gfx_BeginScene has to succeed.
    EXPECT_FALSE(hge->Gfx_BeginScene(1234));
    EXPECT_TRUE(hge->Gfx_BeginScene(0));
    hge->Gfx_EndScene();
}

TEST_F(GfxTest, QuadObserverSeesEveryQuad)
{
    std::vector<hgeQuad> seen;
    // Stores copies, because the quads are temporaries inside Draw and are gone when the checks
    // below run.
    hgetest::SetQuadObserver([&](const hgeQuad& q) { seen.push_back(q); });
    hge->Gfx_BeginScene(0);
    Draw(MakeQuad(1, 2, 3, 4, 0xFF010203, 0, BLEND_ALPHAADD));
    Draw(MakeQuad(5, 6, 7, 8, 0xFFFFFFFF));
    hge->Gfx_EndScene();
    hgetest::SetQuadObserver(nullptr);
    ASSERT_EQ(seen.size(), 2u);
    // Corner 2 is the bottom right, so its x is the right edge given to MakeQuad, 3. Corner 0 is
    // the top left, which makes its y in the second quad 6.
    EXPECT_FLOAT_EQ(seen[0].v[2].x, 3);
    EXPECT_EQ(seen[0].v[0].col, 0xFF010203u);
    EXPECT_EQ(seen[0].blend, BLEND_ALPHAADD);
    EXPECT_FLOAT_EQ(seen[1].v[0].y, 6);
}

// ---------------------------------------------------------------- loading pictures

// Writes a w x h picture in the given format; texel (x, y) = Pattern(x, y).
DWORD Pattern(int x, int y) { return 0xFF000000u | DWORD(x * 40) << 16 | DWORD(y * 60) << 8 | 0x11; }

void SavePicture(const std::string& path, int w, int h, bool png)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    // The pitch is in bytes, so dividing by 4 gives the row step in texels. Past x=6 or y=4 the
    // products in Pattern no longer fit in a byte and spill into the next one, but the top byte is
    // all ones already, so larger pictures stay opaque too.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] = Pattern(x, y);
    int r = png ? IMG_SavePNG(s, path.c_str()) : SDL_SaveBMP(s, path.c_str());
    SDL_FreeSurface(s);
    // Checked after the surface is freed, so a failed save doesn't leak it. ASSERT_EQ returns from
    // this helper alone; the calling test goes on and fails when it loads the file.
    ASSERT_EQ(r, 0) << SDL_GetError();
}

TEST_F(GfxTest, LoadedPictureKeepsItsSizeInAPaddedTexture)
{
    TempDir dir;
    for (bool png : {true, false}) {
        SCOPED_TRACE(png ? "PNG" : "BMP");
        std::string path = dir.file(png ? "p.png" : "p.bmp");
        SavePicture(path, 5, 3, png);
        HTEXTURE t = hge->Texture_Load(path.c_str());
        ASSERT_NE(t, 0u);
        EXPECT_EQ(hge->Texture_GetWidth(t, true), 5);
        EXPECT_EQ(hge->Texture_GetHeight(t, true), 3);
        EXPECT_EQ(hge->Texture_GetWidth(t, false), 8);
        EXPECT_EQ(hge->Texture_GetHeight(t, false), 4);
        const DWORD* p = hge->Texture_Lock(t);
        EXPECT_EQ(p[0], Pattern(0, 0));
        // The texture is 8 wide, so the picture's last texel, (4, 2), is at 2*8+4=20. Index 5 is
        // the first padding texel to the right of the picture and 3*8 the first one below it.
        EXPECT_EQ(p[2 * 8 + 4], Pattern(4, 2));
        EXPECT_EQ(p[5], 0u) << "padding is transparent";
        EXPECT_EQ(p[3 * 8], 0u);
        hge->Texture_Unlock(t);
        hge->Texture_Free(t);
    }
}

TEST_F(GfxTest, PictureLoadsFromMemory)
{
    TempDir dir;
    SavePicture(dir.file("m.png"), 2, 2, true);
    std::string bytes = ReadFile(dir.file("m.png"));
    // With a size given, the first argument is taken as the picture's bytes and not as a path.
    HTEXTURE t = hge->Texture_Load(bytes.data(), DWORD(bytes.size()));
    ASSERT_NE(t, 0u);
    EXPECT_EQ(hge->Texture_GetWidth(t, true), 2);
    EXPECT_EQ(hge->Texture_Lock(t)[1 * 2 + 1], Pattern(1, 1));
    hge->Texture_Unlock(t);
    hge->Texture_Free(t);
}

TEST_F(GfxTest, UnreadablePicturesGiveNoTextureAndALogLine)
{
    TempDir dir;
    WriteFile(dir.file("junk.png"), "this is not a picture");
    std::vector<std::string> lines;
    hgetest::SetLogObserver([&](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(hge->Texture_Load(dir.file("junk.png").c_str()), 0u);
    EXPECT_EQ(hge->Texture_Load(dir.file("missing.png").c_str()), 0u);
    // Asked again every frame, a missing picture does not flood the log.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(hge->Texture_Load(dir.file("missing.png").c_str()), 0u);
        EXPECT_EQ(hge->Texture_Load(dir.file("junk.png").c_str()), 0u);
    }
    hgetest::SetLogObserver(nullptr);
    // Twelve loads fail above, and two lines come out: one for each file, in the order of the
    // first failures.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("junk.png"), std::string::npos);
    EXPECT_NE(lines[1].find("missing.png"), std::string::npos);
}

// A PNG file with a correct header for w x h and a few bytes of image data.
std::string SmallPngDeclaring(uint32_t w, uint32_t h)
{
    // The CRC-32 that PNG puts at the end of each chunk, worked out bit by bit. It has to be
    // right, or the file would be refused for its checksum before the case under test is reached.
    auto crc = [](const std::string& bytes) {
        uint32_t c = 0xFFFFFFFFu;
        for (unsigned char b : bytes) {
            c ^= b;
            // 0u - (c & 1) is all ones when the lowest bit is set and 0 otherwise, so the constant
            // is mixed in for set bits without a branch.
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
        }
        return ~c;
    };
    // PNG stores its numbers with the highest byte first, whatever the machine's own order.
    auto big32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    auto chunk = [&](const std::string& type, const std::string& data) {
        // The length counts the data alone, while the checksum covers the type and the data.
        return big32(uint32_t(data.size())) + type + data + big32(crc(type + data));
    };
    // The lengths given here and below are needed because the literals hold zero bytes, at which a
    // plain conversion to std::string would stop.
    const std::string header = big32(w) + big32(h) + std::string("\x08\x00\x00\x00\x00", 5);
    // A zlib stream holding one stored block of five bytes.
    const std::string data("\x78\x01\x01\x05\x00\xFA\xFF\x00\x00\x00\x00\x00\x00\x05\x00\x01", 16);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", data) + chunk("IEND", "");
}

// Pictures are checked before they are decoded: a tiny file that declares a
// huge picture used to make the engine allocate and clear gigabytes. Every
// unreadable picture is logged with its real reason.
TEST_F(GfxTest, PicturesAreCheckedBeforeTheyAreDecoded)
{
    TempDir dir;
    const std::string huge = SmallPngDeclaring(100000, 100000);
    // The parts add up to 8 bytes of signature, 25 of IHDR, 28 of IDAT and 12 of IEND, 73 in all.
    // At four bytes a pixel the declared picture would take 40 GB.
    EXPECT_LE(huge.size(), 80u);
    WriteFile(dir.file("huge.png"), huge);
    std::string good;
    SavePicture(dir.file("good.png"), 4, 4, true);
    good = ReadFile(dir.file("good.png"));
    // Half of a good file still starts with the right signature, so it must be reported as a
    // damaged PNG and not as an unknown kind.
    WriteFile(dir.file("cut.png"), good.substr(0, good.size() / 2));
    WriteFile(dir.file("empty.png"), "");
    WriteFile(dir.file("junk.tga"), std::string(40, '\x07'));

    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"huge.png", "PNG picture of 100000x100000 pixels, larger than the texture limit of 8192x8192"},
        {"cut.png", "damaged PNG picture ("},
        {"empty.png", "empty file"},
        {"junk.tga", "not a PNG, JPEG, BMP or TGA picture"},
    };
    for (const auto& c : cases) {
        // A fresh list for each file, so a line left from the previous one can't satisfy the
        // check.
        std::vector<std::string> lines;
        hgetest::SetLogObserver([&](const std::string& l) { lines.push_back(l); });
        EXPECT_EQ(hge->Texture_Load(dir.file(c.file).c_str()), 0u) << c.file;
        hgetest::SetLogObserver(nullptr);
        ASSERT_EQ(lines.size(), 1u) << c.file;
        // rfind with position 0 can match just at the very start, so this asks whether the line
        // begins with the expected text.
        EXPECT_EQ(lines[0].rfind("Can't load texture " + dir.file(c.file) + ": " + c.reason, 0), 0u) << lines[0];
        EXPECT_EQ(lines[0].find("TGA format"), std::string::npos) << lines[0];
    }
    // From memory as well.
    EXPECT_EQ(hge->Texture_Load(huge.data(), DWORD(huge.size())), 0u);
}

// A PNG file is decoded when first drawn, but checked whole when loaded: a
// picture damaged after its header is still refused and logged at once.
TEST_F(GfxTest, DamagedImageDataIsFoundWhenLoaded)
{
    TempDir dir;
    SavePicture(dir.file("good.png"), 16, 16, true);
    std::string bytes = ReadFile(dir.file("good.png"));
    // This finds the chunk's type. The data starts four bytes on, so idat + 6 is its third byte.
    // Flipping one bit there leaves the chunk's structure whole and breaks its checksum.
    const size_t idat = bytes.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    bytes[idat + 6] = char(bytes[idat + 6] ^ 0x10);
    WriteFile(dir.file("flipped.png"), bytes);
    std::vector<std::string> lines;
    hgetest::SetLogObserver([&](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(hge->Texture_Load(dir.file("flipped.png").c_str()), 0u);
    hgetest::SetLogObserver(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Can't load texture " + dir.file("flipped.png") + ": damaged PNG picture (IDAT chunk damaged)");
    // What follows the image data is never read when decoding: a file cut
    // off after it loads as it always did.
    const std::string good = ReadFile(dir.file("good.png"));
    const size_t end = good.rfind("IEND");
    ASSERT_NE(end, std::string::npos);
    // The four bytes before the type are the length field of the IEND chunk. Taking them off too
    // ends the file right after the previous chunk, with no stray bytes behind it.
    WriteFile(dir.file("no-end.png"), good.substr(0, end - 4));
    HTEXTURE t = hge->Texture_Load(dir.file("no-end.png").c_str());
    ASSERT_NE(t, 0u);
    const DWORD* texels = hge->Texture_Lock(t);
    ASSERT_NE(texels, nullptr);
    EXPECT_EQ(texels[3 * 16 + 5], Pattern(5, 3));
    hge->Texture_Unlock(t);
    hge->Texture_Free(t);
}

// Whole chunks with the right checksums around image data that cannot be
// decoded: found when first drawn, said once, and drawn as a missing picture,
// whether decoded then or ahead, on the decoding thread.
TEST_F(GfxTest, PictureThatCannotBeDecodedIsLoggedOnceWhenFirstNeeded)
{
    for (bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "decoded ahead" : "decoded when drawn");
        TempDir dir;
        // The five bytes of image data can't fill a 4x4 picture. Header, lengths and checksums are
        // right, so the check at loading passes and just the decoder can find the fault.
        WriteFile(dir.file("short.png"), SmallPngDeclaring(4, 4));
        std::vector<std::string> lines;
        hgetest::SetLogObserver([&](const std::string& l) { lines.push_back(l); });
        HTEXTURE t = hge->Texture_Load(dir.file("short.png").c_str());
        ASSERT_NE(t, 0u);
        EXPECT_EQ(hge->Texture_GetWidth(t, true), 4);
        if (ahead) hge->Texture_DecodeAhead(&t, 1);
        // Holds for both runs: a failure found on the decoding thread has to wait until the
        // picture is needed before it is logged.
        EXPECT_TRUE(lines.empty());
        for (int frame = 0; frame < 3; ++frame) {
            hge->Gfx_BeginScene(0);
            hge->Gfx_Clear(0xFF000000);
            hgeQuad q = MakeQuad(0, 0, 4, 4, 0xFFFFFFFF, t);
            hge->Gfx_RenderQuad(&q);
            hge->Gfx_EndScene();
        }
        // Asked once more after three frames, with the observer still on. The lock must give null
        // and must not add a second line.
        EXPECT_EQ(hge->Texture_Lock(t), nullptr);
        hgetest::SetLogObserver(nullptr);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("Can't load texture " + dir.file("short.png") + ": damaged PNG picture (", 0), 0u)
            << lines[0];
        hge->Texture_Free(t);
    }
}

// An opaque picture is copied from a texture without alpha; shown faded or
// added, it must look exactly like the same texels in a texture with alpha.
TEST_F(GfxTest, OpaquePictureDrawsLikeItsTexelsInEveryBlend)
{
    TempDir dir;
    SavePicture(dir.file("o.png"), 8, 8, true);
    HTEXTURE loaded = hge->Texture_Load(dir.file("o.png").c_str());
    ASSERT_NE(loaded, 0u);
    // A created texture has an alpha channel, so with the same texels it takes the ordinary
    // blending path and serves as the reference.
    HTEXTURE copy = hge->Texture_Create(8, 8);
    DWORD* p = hge->Texture_Lock(copy, false);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) p[y * 8 + x] = Pattern(x, y);
    hge->Texture_Unlock(copy);
    const struct {
        DWORD color;
        int blend;
    } draws[] = {{0xFFFFFFFF, BLEND_DEFAULT},
                 {0x80FFFFFF, BLEND_DEFAULT},
                 {0x11FFFFFF, BLEND_DEFAULT},
                 {0xC080C0FF, BLEND_DEFAULT},
                 {0xFFFFFFFF, BLEND_ALPHAADD | BLEND_COLORMUL},
                 {0x80FFFFFF, BLEND_ALPHAADD | BLEND_COLORMUL},
                 {0xFFFFFFFF, BLEND_DEFAULT}};
    for (const auto& d : draws) {
        SCOPED_TRACE(d.color);
        std::vector<uint32_t> shown[2];
        // Pass 0 draws the loaded picture and pass 1 the copy, with everything else alike. The
        // 40x20 pixels read back hold both quads and some background around them.
        for (int k = 0; k < 2; ++k) {
            hge->Gfx_BeginScene(0);
            hge->Gfx_Clear(0xFF406080);
            hgeQuad q = MakeQuad(3, 5, 11, 13, d.color, k ? copy : loaded);
            q.blend = d.blend;
            hge->Gfx_RenderQuad(&q);
            q = MakeQuad(20, 5, 33, 15, d.color, k ? copy : loaded);  // scaled
            q.blend = d.blend;
            hge->Gfx_RenderQuad(&q);
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 40; ++x) shown[k].push_back(PixelAt(x, y));
            hge->Gfx_EndScene();
        }
        // Compared exactly, with no tolerance: a difference of one step in a channel would show as
        // a jump when a fade ends and the drawing path changes.
        EXPECT_EQ(shown[0], shown[1]);
    }
    hge->Texture_Free(loaded);
    hge->Texture_Free(copy);
}

// Pictures let go when their screen is left are decoded again from their
// file when next drawn.
class LetGo : public GfxTest {
protected:
    // A 256 x 128 picture of one colour but for a gradient and a translucent
    // corner, so that texels and alpha show.
    static void SavePicture(const std::string& path, DWORD color)
    {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 256, 128, 32, SDL_PIXELFORMAT_ARGB8888);
        // Red and green come from the colour passed in and blue is the column. With 0x00C08000,
        // texel (20, 20) is 0xFFC08014, a value that later tests look for. The low byte of the
        // colour has no effect.
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 256; ++x)
                static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] =
                    (x < 8 && y < 8 ? 0x80000000u : 0xFF000000u) | (color & 0xFFFF00u) | DWORD(x & 0xFF);
        ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << SDL_GetError();
        SDL_FreeSurface(s);
    }

    // Draws the picture 1:1 from the top-left corner in a whole frame, and
    // returns what the frame shows there.
    std::vector<uint32_t> Frame(HTEXTURE t)
    {
        hge->Gfx_BeginScene(0);
        hge->Gfx_Clear(0xFF203040);
        float w = float(hge->Texture_GetWidth(t, true)), h = float(hge->Texture_GetHeight(t, true));
        // The coordinates are fractions of the texture, not of the picture, so the picture's size
        // is divided by the padded one. This keeps the draw at 1:1 for pictures whose sides aren't
        // powers of two.
        hgeQuad q = MakeQuad(0, 0, w, h, 0xFFFFFFFF, t, BLEND_DEFAULT, 0, 0, w / float(hge->Texture_GetWidth(t)),
                             h / float(hge->Texture_GetHeight(t)));
        hge->Gfx_RenderQuad(&q);
        std::vector<uint32_t> seen;
        // The 64x64 pixels take in the translucent corner, where the clear colour shows through,
        // so a lost alpha channel changes the result.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) seen.push_back(PixelAt(x, y));
        hge->Gfx_EndScene();
        return seen;
    }
};

TEST_F(LetGo, PictureComesBackIdentical)
{
    TempDir dir;
    SavePicture(dir.file("a.png"), 0x00C08000);
    HTEXTURE a = hge->Texture_Load(dir.file("a.png").c_str());
    ASSERT_NE(a, 0u);
    // Taken after the first decoding. The later frames must match it pixel for pixel.
    std::vector<uint32_t> before = Frame(a);
    hge->Texture_LetGo(a);
    EXPECT_EQ(Frame(a), before);
    hge->Texture_LetGo(a);
    hge->Texture_LetGo(a);  // twice in a row: the first holds
    EXPECT_EQ(Frame(a), before);
    hge->Texture_Free(a);
}

// Which pictures are let go, seen through their file: one let go shows the
// file as it was when let go (read then, not when drawn again); one kept
// shows what it was first decoded from.
TEST_F(LetGo, OnlyPicturesDecodedFromAFileThatStillReads)
{
    TempDir dir;
    // Three versions of the same file, with different red and green. The colour on screen at the
    // end tells at which moment the file was read.
    const DWORD kFirst = 0x00C08000, kAtLetGo = 0x0000C0C0, kLater = 0x00408010;
    enum class How { File, Locked, FileGone, Memory };
    struct Case {
        const char* name;
        How how;
        bool letGo;
    } cases[] = {
        {"from a file", How::File, true},
        {"locked once", How::Locked, false},
        {"its file gone", How::FileGone, false},
        {"from memory", How::Memory, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("p.png");
        // Written anew for each case, because the previous one left the kLater version under the
        // same name.
        SavePicture(path, kFirst);
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        HTEXTURE p = c.how == How::Memory ? hge->Texture_Load(bytes.data(), DWORD(bytes.size()))
                                          : hge->Texture_Load(path.c_str());
        ASSERT_NE(p, 0u);
        std::vector<uint32_t> first = Frame(p);
        if (c.how == How::Locked) {
            ASSERT_NE(hge->Texture_Lock(p, false), nullptr);
            hge->Texture_Unlock(p);
            // Drawn again after the lock, so the comparison at the end starts from the picture as
            // it stands once it has been locked.
            first = Frame(p);
        }
        SavePicture(path, kAtLetGo);
        // The file is missing just while the picture is let go. It is written again right after,
        // so an engine that put off reading it would show kLater.
        if (c.how == How::FileGone) std::remove(path.c_str());
        hge->Texture_LetGo(p);
        SavePicture(path, kLater);
        std::vector<uint32_t> last = Frame(p);
        // Pixel (20, 20) has blue 0x14 from the gradient. A picture let go shows 0xFF00C014 from
        // kAtLetGo and one kept shows 0xFFC08014 from kFirst. kLater would give 0xFF408014, which
        // matches neither.
        EXPECT_TRUE(ColorNear(last[20 * 64 + 20], c.letGo ? 0xFF00C014 : 0xFFC08014)) << std::hex << last[20 * 64 + 20];
        EXPECT_EQ(first == last, !c.letGo);
        hge->Texture_Free(p);
    }
}

// Pictures handed to the decoding thread draw, lock and let go exactly as
// pictures decoded when first drawn, whatever comes first; one freed before
// it is ever drawn is freed with its texels (LeakSanitizer) and never read
// again (AddressSanitizer).
TEST_F(LetGo, PicturesDecodedAheadActAsDecodedWhenDrawn)
{
    TempDir dir;
    SavePicture(dir.file("a.png"), 0x00C08000);
    HTEXTURE plain = hge->Texture_Load(dir.file("a.png").c_str());
    ASSERT_NE(plain, 0u);
    // The reference comes from a picture that never went to the decoding thread.
    const std::vector<uint32_t> expected = Frame(plain);
    hge->Texture_Free(plain);
    enum class First { Draw, LockFirst, LetGoFirst, FreeUndrawn, AmongOthers };
    const struct {
        const char* name;
        First first;
    } cases[] = {
        {"drawn at once", First::Draw},
        {"locked first", First::LockFirst},
        {"let go before it is drawn", First::LetGoFirst},
        {"freed before it is drawn", First::FreeUndrawn},
        {"handed over with others, drawn first", First::AmongOthers},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<HTEXTURE> all{hge->Texture_Load(dir.file("a.png").c_str())};
        // The extra pictures differ in colour and file, so a result handed to the wrong texture
        // would show in the frame.
        if (c.first == First::AmongOthers)
            for (DWORD colour : {0x00102030u, 0x00405060u, 0x00708090u}) {
                const std::string other = dir.file("o" + std::to_string(colour) + ".png");
                SavePicture(other, colour);
                all.push_back(hge->Texture_Load(other.c_str()));
            }
        HTEXTURE t = all[0];
        ASSERT_NE(t, 0u);
        // Returns nothing to wait on. The steps below may find the picture waiting, half decoded
        // or finished, and have to give the same result in each case.
        hge->Texture_DecodeAhead(all.data(), int(all.size()));
        switch (c.first) {
        case First::LockFirst: {
            const DWORD* texels = hge->Texture_Lock(t);
            ASSERT_NE(texels, nullptr);
            // The top byte is forced to opaque, so this compares the colour alone. The rest is the
            // texel (20, 20) made by SavePicture.
            EXPECT_EQ(texels[20 * hge->Texture_GetWidth(t) + 20] | 0xFF000000u, 0xFFC08014u);
            hge->Texture_Unlock(t);
            break;
        }
        case First::LetGoFirst: hge->Texture_LetGo(t); break;
        case First::FreeUndrawn:
            for (HTEXTURE h : all) hge->Texture_Free(h);
            // Goes on with the next case of the for loop, not of the switch. The handles are freed
            // by now, so the drawing and the second round of freeing below must be skipped.
            continue;
        default: break;
        }
        EXPECT_EQ(Frame(t), expected);
        for (HTEXTURE h : all) hge->Texture_Free(h);
    }
}

// Every kind the header check knows still loads: PNG, JPEG, BMP and TGA.
TEST_F(GfxTest, EveryKnownKindLoads)
{
    TempDir dir;
    SavePicture(dir.file("p.png"), 3, 2, true);
    SavePicture(dir.file("p.bmp"), 3, 2, false);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0xFF4080C0);
    // JPEG doesn't keep colours exactly. That does no harm here, as the loop below compares sizes
    // and not texels.
    ASSERT_EQ(IMG_SaveJPG(s, dir.file("p.jpg").c_str(), 95), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    // Uncompressed true colour, bottom-up, 32 bits: blue, green, red, alpha.
    std::string tga = std::string("\0\0\x02", 3) + std::string(9, '\0') + std::string("\x03\0\x02\0\x20\x08", 6);
    for (int i = 0; i < 6; ++i) tga += "\xC0\x80\x40\xFF";
    WriteFile(dir.file("p.tga"), tga);
    for (const char* name : {"p.png", "p.bmp", "p.jpg", "p.tga"}) {
        HTEXTURE t = hge->Texture_Load(dir.file(name).c_str());
        ASSERT_NE(t, 0u) << name;
        EXPECT_EQ(hge->Texture_GetWidth(t, true), 3) << name;
        EXPECT_EQ(hge->Texture_GetHeight(t, true), 2) << name;
        hge->Texture_Free(t);
    }
}

// Textures keep their pixels on the CPU side: made before the window exists,
// they draw once it does, and they outlive a shutdown.
TEST(TexturesWithoutRenderer, WorkBeforeInitiateAndAfterShutdown)
{
    HGE* hge = hgeCreate(HGE_VERSION);
    hge->System_SetState(HGE_SCREENWIDTH, 32);
    hge->System_SetState(HGE_SCREENHEIGHT, 32);
    // Made before System_Initiate, when there is no window or renderer to hold it.
    HTEXTURE t = hge->Texture_Create(2, 2);
    ASSERT_NE(t, 0u);
    DWORD* p = hge->Texture_Lock(t, false);
    // Four texels are the whole texture, since 2 is a power of two and no padding is added.
    for (int i = 0; i < 4; ++i) p[i] = 0xFF00FF00;
    hge->Texture_Unlock(t);

    // The second run starts the engine again after a shutdown and draws with the same handle.
    // Whatever the first renderer held for the texture has to be built anew from the texels.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first start" : "after a shutdown");
        ASSERT_TRUE(hge->System_Initiate()) << hge->System_GetErrorMessage();
        hge->Gfx_BeginScene(0);
        hge->Gfx_Clear(0xFF000000);
        hgeQuad q = MakeQuad(0, 0, 16, 16, 0xFFFFFFFF, t);
        hge->Gfx_RenderQuad(&q);
        EXPECT_TRUE(ColorNear(PixelAt(8, 8), 0xFF00FF00));
        hge->Gfx_EndScene();
        hge->System_Shutdown();
    }
    // The engine is shut down for the second time here, yet size and free must still work. The
    // texture is freed before Release gives up the engine.
    EXPECT_EQ(hge->Texture_GetWidth(t, true), 2);
    hge->Texture_Free(t);
    hge->Release();
}

}  // namespace

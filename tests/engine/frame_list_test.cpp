// Frames that draw what the last presented frame drew are not drawn again;
// anything that changes the picture or the window draws them again.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "engine/engine_fixture.h"

namespace {

constexpr DWORD kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00, kGrey = 0xFF808080;

class FrameListTest : public EngineTest {
protected:
    // One frame: a clear and a quad of `color` over the middle.
    void Frame(DWORD color, HTEXTURE tex = 0)
    {
        ASSERT_TRUE(hge->Gfx_BeginScene(0));
        hge->Gfx_Clear(kBlue);
        hgeQuad q = MakeQuad(16, 16, 48, 48, color, tex);
        hge->Gfx_RenderQuad(&q);
        hge->Gfx_EndScene();
    }

    // Paints the back buffer behind the engine's back: a frame that is not
    // drawn leaves this in place.
    void Scribble()
    {
        SDL_Renderer* r = SDL_GetRenderer(reinterpret_cast<SDL_Window*>(hge->System_GetState(HGE_HWND)));
        ASSERT_NE(r, nullptr);
        SDL_SetRenderDrawColor(r, 0, 255, 0, 255);
        SDL_RenderClear(r);
        SDL_RenderFlush(r);
    }

    bool Drawn() { return !ColorNear(PixelAt(4, 4), kGreen); }
};

TEST_F(FrameListTest, SameFrameIsNotDrawnAgainButAnyChangeIs)
{
    Frame(kRed);
    EXPECT_TRUE(ColorNear(PixelAt(32, 32), kRed));
    Scribble();
    Frame(kRed);
    EXPECT_FALSE(Drawn()) << "an unchanged frame was drawn again";

    Frame(kGrey);  // another colour: a different frame
    EXPECT_TRUE(Drawn());
    EXPECT_TRUE(ColorNear(PixelAt(32, 32), kGrey));
    EXPECT_TRUE(ColorNear(PixelAt(4, 4), kBlue));

    // One more call, however small, is another frame.
    Scribble();
    ASSERT_TRUE(hge->Gfx_BeginScene(0));
    hge->Gfx_Clear(kBlue);
    hgeQuad q = MakeQuad(16, 16, 48, 48, kGrey);
    hge->Gfx_RenderQuad(&q);
    hge->Gfx_SetClipping();
    hge->Gfx_EndScene();
    EXPECT_TRUE(Drawn());
}

TEST_F(FrameListTest, WindowEventsAndTextureChangesDrawTheFrameAgain)
{
    HTEXTURE tex = hge->Texture_Create(4, 4);
    auto fill = [&](DWORD argb) {
        DWORD* p = hge->Texture_Lock(tex, false);
        ASSERT_NE(p, nullptr);
        for (int i = 0; i < 16; ++i) p[i] = argb;
        hge->Texture_Unlock(tex);
    };
    fill(kRed);
    Frame(0xFFFFFFFF, tex);
    EXPECT_TRUE(ColorNear(PixelAt(32, 32), kRed));

    for (Uint8 event : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_SIZE_CHANGED}) {
        Scribble();
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = SDL_GetWindowID(reinterpret_cast<SDL_Window*>(hge->System_GetState(HGE_HWND)));
        SDL_PushEvent(&e);
        Frame(0xFFFFFFFF, tex);
        EXPECT_TRUE(Drawn()) << "window event " << int(event);
        SDL_FlushEvent(SDL_WINDOWEVENT);
    }

    // New texels under the same quads.
    Scribble();
    fill(kGrey);
    Frame(0xFFFFFFFF, tex);
    EXPECT_TRUE(ColorNear(PixelAt(32, 32), kGrey));

    // A read-only lock changes nothing.
    Scribble();
    hge->Texture_Lock(tex, true);
    hge->Texture_Unlock(tex);
    Frame(0xFFFFFFFF, tex);
    EXPECT_FALSE(Drawn());
    hge->Texture_Free(tex);
}

// An opaque picture over the whole screen hides what was drawn before it,
// and is copied instead of blended: the result is the same either way.
TEST_F(FrameListTest, OpaqueFullScreenPictureGivesTheSamePixels)
{
    // A picture loaded from a file: its opacity is decided as it loads.
    const int size = 64;
    TempDir dir;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] =
                0xFF000000u | DWORD((y * size + x) * 2654435761u >> 8);
    ASSERT_EQ(IMG_SavePNG(s, dir.file("opaque.png").c_str()), 0);
    SDL_FreeSurface(s);
    HTEXTURE tex = hge->Texture_Load(dir.file("opaque.png").c_str());
    ASSERT_NE(tex, 0u);

    ASSERT_TRUE(hge->Gfx_BeginScene(0));
    hge->Gfx_Clear(kRed);
    hgeQuad under = MakeQuad(0, 0, 30, 30, kGreen);
    hge->Gfx_RenderQuad(&under);
    hgeQuad picture = MakeQuad(0, 0, size, size, 0xFFFFFFFF, tex);
    hge->Gfx_RenderQuad(&picture);
    hgeQuad over = MakeQuad(8, 8, 24, 24, 0x80FFFFFF);
    hge->Gfx_RenderQuad(&over);
    hge->Gfx_EndScene();
    for (int y = 0; y < size; y += 7)
        for (int x = 0; x < size; x += 5) {
            DWORD texel = 0xFF000000u | DWORD((y * size + x) * 2654435761u >> 8);
            if (x >= 8 && x < 24 && y >= 8 && y < 24) continue;  // under the half-white quad
            ASSERT_TRUE(ColorNear(PixelAt(x, y), texel, 0)) << x << "," << y;
        }
    hge->Texture_Free(tex);
}

}  // namespace

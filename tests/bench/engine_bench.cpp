// Drawing costs of the engine on the software renderer (the headless and
// no-GPU case): a frame of sprite quads, and a texture rewritten and drawn.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/hge.h"

namespace {

struct Headless {
    Headless()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        hge = hgeCreate(HGE_VERSION);
        hge->System_SetState(HGE_SCREENWIDTH, 800);
        hge->System_SetState(HGE_SCREENHEIGHT, 600);
        ok = hge->System_Initiate();
    }
    ~Headless()
    {
        hge->System_Shutdown();
        hge->Release();
    }
    HGE* hge;
    bool ok;
};

hgeQuad Sprite(float x, float y, float w, float h, HTEXTURE tex, float u2, float v2)
{
    hgeQuad q{};
    const float xs[4] = {x, x + w, x + w, x}, ys[4] = {y, y, y + h, y + h};
    const float us[4] = {0, u2, u2, 0}, vs[4] = {0, 0, v2, v2};
    for (int i = 0; i < 4; ++i) q.v[i] = hgeVertex{xs[i], ys[i], 0.5f, 0xFFFFFFFF, us[i], vs[i]};
    q.tex = tex;
    q.blend = BLEND_DEFAULT;
    return q;
}

// A full frame as the board shows it: background, 100 balls, a few buttons.
void BM_FrameOfSprites(benchmark::State& state)
{
    Headless e;
    if (!e.ok) {
        state.SkipWithError("no renderer");
        return;
    }
    HTEXTURE background = e.hge->Texture_Create(800, 600);
    HTEXTURE balls = e.hge->Texture_Create(256, 256);
    for (auto _ : state) {
        e.hge->Gfx_BeginScene(0);
        e.hge->Gfx_Clear(0xFFFFFFFF);
        hgeQuad bg = Sprite(0, 0, 800, 600, background, 800.0f / 1024, 600.0f / 1024);
        e.hge->Gfx_RenderQuad(&bg);
        for (int i = 0; i < 100; ++i) {
            hgeQuad b =
                Sprite(float(60 + i % 10 * 45), float(80 + i / 10 * 44), 40, 40, balls, 40.0f / 256, 40.0f / 256);
            e.hge->Gfx_RenderQuad(&b);
        }
        // Scaled quads mixed in: filtering switches per draw.
        for (int i = 0; i < 6; ++i) {
            hgeQuad b = Sprite(float(600 + i * 30), 500, 60, 60, balls, 40.0f / 256, 40.0f / 256);
            e.hge->Gfx_RenderQuad(&b);
        }
        e.hge->Gfx_EndScene();
    }
    e.hge->Texture_Free(background);
    e.hge->Texture_Free(balls);
}
BENCHMARK(BM_FrameOfSprites)->Unit(benchmark::kMillisecond);

// A glyph-sized texture written through a lock and drawn, as text does the
// first time a character appears.
void BM_TextureWriteAndDraw(benchmark::State& state)
{
    Headless e;
    if (!e.ok) {
        state.SkipWithError("no renderer");
        return;
    }
    HTEXTURE glyph = e.hge->Texture_Create(16, 16);
    uint32_t n = 0;
    for (auto _ : state) {
        DWORD* p = e.hge->Texture_Lock(glyph, false);
        for (int i = 0; i < 256; ++i) p[i] = (i + n) % 3 ? 0xFFFFFFFF : 0;
        e.hge->Texture_Unlock(glyph);
        e.hge->Gfx_BeginScene(0);
        hgeQuad q = Sprite(10, 10, 16, 16, glyph, 1, 1);
        e.hge->Gfx_RenderQuad(&q);
        ++n;
    }
    e.hge->Gfx_EndScene();
    e.hge->Texture_Free(glyph);
}
BENCHMARK(BM_TextureWriteAndDraw)->Unit(benchmark::kMicrosecond);

}  // namespace

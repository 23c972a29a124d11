// Costs of the glyph font: rasterising characters the first time they are
// needed, and drawing the high-score table once its glyphs exist.
#include <memory>

#include <benchmark/benchmark.h>

#include "engine/hge.h"
#include "scores/high_score_screen.h"
#include "scores/score_table.h"
#include "text/gfx_font.h"

namespace {

// The first 100 Chinese characters (U+4E00 on), each made once by a new font
// of the given size: 16 is the table's size (the face's bitmap strike), 24
// one the face draws from outlines.
void BM_RasteriseFirst100Chinese(benchmark::State& state)
{
    HGE* engine = hgeCreate(HGE_VERSION);
    const int size = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto font = std::make_unique<GfxFont>(size);
        state.ResumeTiming();
        for (char16_t c = 0x4E00; c < 0x4E00 + 100; ++c) font->makeGlyph(c);
        state.PauseTiming();
        font.reset();  // frees the glyph textures
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100);
    engine->Release();
}
BENCHMARK(BM_RasteriseFirst100Chinese)->Arg(16)->Arg(24)->Unit(benchmark::kMillisecond);

// The high-score screen's rows: ten names (Chinese and Latin) and ten
// "%10d" scores through printFormatted, every glyph already made.
void SetUpTable()
{
    scoreFont = std::make_unique<GfxFont>(16);
    highScoreBackX = 166;
    highScoreBackY = 6;
    highScoreNameX = 96;
    highScoreScoreX = 324;
    highScoreFirstRowY = 131;
    highScoreRowPitch = 36;
    scoreTable.fillDefaults();
    RenderHighScoreScreen();
}

// The game's side only: the engine is not initiated, so quads stop at the
// engine's door.
void BM_DrawTenRowTable(benchmark::State& state)
{
    HGE* engine = hgeCreate(HGE_VERSION);
    SetUpTable();
    for (auto _ : state) RenderHighScoreScreen();
    scoreFont.reset();
    engine->Release();
}
BENCHMARK(BM_DrawTenRowTable)->Unit(benchmark::kMicrosecond);

// The same through the headless software renderer, inside a scene.
void BM_DrawTenRowTableSoftwareRenderer(benchmark::State& state)
{
    HGE* engine = hgeCreate(HGE_VERSION);
    engine->System_SetState(HGE_WINDOWED, true);
    engine->System_SetState(HGE_SCREENWIDTH, 800);
    engine->System_SetState(HGE_SCREENHEIGHT, 600);
    if (!engine->System_Initiate()) {
        state.SkipWithError("the engine could not start");
        engine->Release();
        return;
    }
    SetUpTable();
    for (auto _ : state) {
        engine->Gfx_BeginScene();
        RenderHighScoreScreen();
        engine->Gfx_EndScene();
    }
    scoreFont.reset();
    engine->System_Shutdown();
    engine->Release();
}
BENCHMARK(BM_DrawTenRowTableSoftwareRenderer)->Unit(benchmark::kMicrosecond);

}  // namespace

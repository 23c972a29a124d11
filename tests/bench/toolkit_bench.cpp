// Per-frame costs of the toolkit: stepping animations, drawing sprites and
// reading a screen's resource script.
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/hge.h"
#include "toolkit/animation.h"
#include "toolkit/resource_manager.h"
#include "toolkit/script_parser.h"

namespace {

// A screen-sized script: a texture, forty animations and sprites.
std::string ScreenScript()
{
    std::string text = "Texture sheet { filename = \"missing-sheet.png\" }\n";
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i);
        text += "Animation button" + n + " { texture = sheet rect = " + n +
                ",0,64,32 frames = 3 fps = 12 mode = FORWARD,NOLOOP hotspot = 32,16 }\n";
        // Nothing in this text defines a resource called missing, so each of the forty sprites
        // names a base that cannot be found.
        text += "Sprite mark" + n + " : missing { color = FF80C0E0 blendmode = ALPHABLEND,COLORMUL }\n";
    }
    return text;
}

void BM_AnimationUpdate(benchmark::State& state)
{
    HGE* engine = hgeCreate(HGE_VERSION);
    HTEXTURE tex = engine->Texture_Create(256, 256);
    // The first row holds (256 - 64) / 32 = 6 frames from x = 64 on; the other 18 of the 24 lie
    // further down.
    Animation a(tex, 24, 60, 64, 0, 32, 32);  // wraps to later rows
    a.setFlip(true, false);
    a.play();
    for (auto _ : state) {
        // At 60 frames per second a step of 1/60 s is about one frame, so the loop measures
        // updates that change the picture.
        a.update(1.0f / 60);
        benchmark::DoNotOptimize(a.getQuad());
    }
    engine->Texture_Free(tex);
    engine->Release();
}
BENCHMARK(BM_AnimationUpdate);

void BM_SpriteRender(benchmark::State& state)
{
    HGE* engine = hgeCreate(HGE_VERSION);  // not initiated: measures our side only
    Sprite s(0, 0, 0, 32, 32);
    s.hotX = 16;
    float x = 0;
    for (auto _ : state) {
        s.render(x, 100);
        x += 0.5f;
    }
    engine->Release();
}
BENCHMARK(BM_SpriteRender);

void BM_ScriptLexing(benchmark::State& state)
{
    HGE* engine = hgeCreate(HGE_VERSION);
    const std::string text = ScreenScript();
    for (auto _ : state) {
        // A parser reads its text once, so each pass needs a new one and its construction is part
        // of the measured time.
        ScriptParser p("bench", text.c_str());
        int tokens = 0;
        while (p.getToken() != TokEnd) ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    engine->Release();
}
BENCHMARK(BM_ScriptLexing);

void BM_ResourceManagerLoad(benchmark::State& state)
{
    HGE* engine = hgeCreate(HGE_VERSION);
    // mkstemp writes the real name over the six X characters, so this has to be a writable array
    // and not a literal.
    char path[] = "/tmp/toolkit_benchXXXXXX";
    const int fd = mkstemp(path);
    const std::string text = ScreenScript();
    FILE* f = fdopen(fd, "w");
    std::fwrite(text.data(), 1, text.size(), f);
    // Closing flushes the text to disk before the first manager opens the path, and closes the
    // descriptor that fdopen took over.
    std::fclose(f);
    hgetest::SetLogObserver([](const std::string&) {});  // the missing bases are expected
    for (auto _ : state) {
        ResourceManager rm(path);
        // The loop counts from 0 to 39, so button39 is the last animation in the script. The
        // manager is built and destroyed in every pass, and both are timed.
        benchmark::DoNotOptimize(rm.getAnimation("button39"));
    }
    hgetest::SetLogObserver(nullptr);
    std::remove(path);
    engine->Release();
}
BENCHMARK(BM_ResourceManagerLoad);

}  // namespace

// The resource-script reader with includes: the input is up to four scripts,
// split at lines "--8<--"; "@/" in them stands for the folder they are
// written to, so they can include each other ("Include @/b.pak") and name
// one another as pictures; "@/pic.bmp" is a small picture. Everything
// defined is then requested, as screens request it, drawn into a frame and
// presented, so that values the renderer cannot take show up.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/hge.h"
#include "fuzz_support.h"
#include "toolkit/resource_manager.h"

namespace {

std::vector<std::string> Split(const std::string& input)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (parts.size() < 3) {
        const size_t cut = input.find("\n--8<--\n", start);
        if (cut == std::string::npos) break;
        parts.push_back(input.substr(start, cut - start));
        start = cut + 8;
    }
    parts.push_back(input.substr(start));
    return parts;
}

// A 2x2 picture, 24 bits a pixel, rows padded to four bytes.
std::string SmallBitmap()
{
    std::string b = "BM";
    auto put32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto put16 = [&b](uint16_t v) {
        b += static_cast<char>(v & 0xFF);
        b += static_cast<char>(v >> 8);
    };
    put32(54 + 16), put16(0), put16(0), put32(54);
    put32(40), put32(2), put32(2), put16(1), put16(24), put32(0), put32(16), put32(2835), put32(2835), put32(0),
        put32(0);
    b += std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8);
    b += std::string("\xFF\x00\x00\xFF\xFF\xFF\x00\x00", 8);
    return b;
}

// The engine with a window (SDL's dummy video) for the whole run.
HGE* WindowedEngine()
{
    HGE* engine = hgeCreate(HGE_VERSION);
    engine->System_SetState(HGE_WINDOWED, true);
    engine->System_SetState(HGE_SCREENWIDTH, 200);
    engine->System_SetState(HGE_SCREENHEIGHT, 150);
    if (!engine->System_Initiate()) std::abort();
    fuzz::WriteScratch("pic.bmp", SmallBitmap());
    return engine;
}

std::string Placed(std::string text)
{
    for (size_t at = text.find("@/"); at != std::string::npos; at = text.find("@/", at))
        text.replace(at, 2, fuzz::ScratchDir() + "/"), at += fuzz::ScratchDir().size() + 1;
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Held for the run, so that textures and log lines share one engine.
    static HGE* engine = WindowedEngine();
    const std::vector<std::string> parts = Split(std::string(reinterpret_cast<const char*>(data), size));
    static const char* const names[] = {"a.pak", "b.pak", "c.pak", "d.pak"};
    for (size_t i = 0; i < 4; ++i) fuzz::WriteScratch(names[i], i < parts.size() ? Placed(parts[i]) : "");

    ResourceManager manager((fuzz::ScratchDir() + "/a.pak").c_str());
    std::vector<std::string> sprites, animations, raws;
    for (const ResourceEntry* e = manager.firstEntry(ResSprite); e; e = e->next) sprites.push_back(e->name);
    for (const ResourceEntry* e = manager.firstEntry(ResAnimation); e; e = e->next) animations.push_back(e->name);
    for (const ResourceEntry* e = manager.firstEntry(ResRaw); e; e = e->next) raws.push_back(e->name);
    engine->Gfx_BeginScene();
    engine->Gfx_Clear(0xFFFFFFFF);
    for (const std::string& name : sprites)
        if (Sprite* s = manager.getSprite(name.c_str())) s->render(10, 10);
    for (const std::string& name : animations)
        if (Animation* a = manager.getAnimation(name.c_str())) {
            Animation copy(*a);
            copy.play();
            copy.update(0.5f);
            copy.render(5, 5);
        }
    engine->Gfx_EndScene();
    for (const std::string& name : raws) manager.getResource(name.c_str());
    return 0;
}

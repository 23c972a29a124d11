// The resource-script reader with includes: the input is up to four scripts,
// split at lines "--8<--"; "@/" in them stands for the folder they are
// written to, so they can include each other ("Include @/b.pak") and name
// one another as pictures. Everything defined is then requested, as screens
// request it.
#include <cstdint>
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
    static HGE* engine = hgeCreate(HGE_VERSION);
    (void)engine;
    const std::vector<std::string> parts = Split(std::string(reinterpret_cast<const char*>(data), size));
    static const char* const names[] = {"a.pak", "b.pak", "c.pak", "d.pak"};
    for (size_t i = 0; i < 4; ++i) fuzz::WriteScratch(names[i], i < parts.size() ? Placed(parts[i]) : "");

    ResourceManager manager((fuzz::ScratchDir() + "/a.pak").c_str());
    std::vector<std::string> sprites, animations, raws;
    for (const ResourceEntry* e = manager.firstEntry(ResSprite); e; e = e->next) sprites.push_back(e->name);
    for (const ResourceEntry* e = manager.firstEntry(ResAnimation); e; e = e->next) animations.push_back(e->name);
    for (const ResourceEntry* e = manager.firstEntry(ResRaw); e; e = e->next) raws.push_back(e->name);
    for (const std::string& name : sprites)
        if (Sprite* s = manager.getSprite(name.c_str())) s->render(10, 10);
    for (const std::string& name : animations)
        if (Animation* a = manager.getAnimation(name.c_str())) {
            Animation copy(*a);
            copy.play();
            copy.update(0.5f);
            copy.render(5, 5);
        }
    for (const std::string& name : raws) manager.getResource(name.c_str());
    return 0;
}

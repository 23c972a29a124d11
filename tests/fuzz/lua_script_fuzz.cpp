// Text-only script loading: any file runs as a layout script does, with a
// loader of each shape registered and globals read afterwards. Precompiled
// chunks are refused; scripts that loop or eat memory are stopped.
#include <cstdint>
#include <string>

#include <luabind/luabind.hpp>

#include "engine/hge.h"
#include "fuzz_support.h"
#include "platform/lua_script.h"

namespace {

float sink = 0;

void ButtonLoader(const char* name, float x, float y, int frames)
{
    sink += x + y + float(frames) + (name ? float(name[0]) : 0.0f);
}

void BackLoader(const char* name, float x, float y) { sink += x - y + (name ? 1.0f : 0.0f); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Held for the run: the log lines of every input go through one engine.
    static HGE* engine = hgeCreate(HGE_VERSION);
    (void)engine;
    const std::string path = fuzz::WriteScratch("script.lua", std::string(reinterpret_cast<const char*>(data), size));
    lua_State* L = OpenScriptState();
    if (!L) return 0;
    luabind::open(L);
    // clang-format off
    luabind::module(L)[
        luabind::def("loadButton", &ButtonLoader),
        luabind::def("loadBack", &BackLoader)
    ];
    // clang-format on
    RunScriptFile(L, path.c_str());
    BeginReadingGlobals(L);
    for (const char* key : {"score_posx", "back", "ok_num", "font_size", "x"}) {
        sink += float(ScriptGlobalNumber(L, key));
        if (const char* text = ScriptGlobalText(L, key)) sink += float(text[0]);
    }
    CloseScriptState(L);
    return 0;
}

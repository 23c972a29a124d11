#include "shell/startup_script.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <luabind/luabind.hpp>

#include "shell/app.h"

namespace {

void SetAppSize(int width, int height)
{
    hge->System_SetState(HGE_SCREENWIDTH, width);
    hge->System_SetState(HGE_SCREENHEIGHT, height);
}

void SetAppFps(int fps) { hge->System_SetState(HGE_FPS, fps); }

// The engine keeps its own copies of both strings: the Lua state that owns
// them is closed right after the run.
void SetAppTitle(const char* title) { hge->System_SetState(HGE_TITLE, title); }

void SetAppLog(const char* name) { hge->System_SetState(HGE_LOGFILE, name); }

}  // namespace

void RunStartupScript(const char* path)
{
    lua_State* L = luaL_newstate();
    if (!L) return;
    lua_pushcfunction(L, luaopen_base);
    lua_call(L, 0, 0);
    luabind::open(L);
    luabind::module(L)[
        luabind::def("setAppSize", &SetAppSize),
        luabind::def("setAppFps", &SetAppFps),
        luabind::def("setAppTitle", &SetAppTitle),
        luabind::def("setAppLog", &SetAppLog)
    ];
    if (luaL_loadfile(L, path) == 0) lua_pcall(L, 0, LUA_MULTRET, 0);
    lua_close(L);
}

void RunStartupScript()
{
    RunStartupScript(hge->Resource_MakePath("script/hge.luac"));
}

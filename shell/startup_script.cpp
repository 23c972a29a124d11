#include "shell/startup_script.h"

#include <luabind/luabind.hpp>

#include "screens/layout_script.h"
#include "toolkit/app.h"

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
    // A missing or failing script is logged (the log file is opened later
    // and takes the line then); the engine's defaults stand for whatever the
    // script did not set.
    RunLayoutScript(path, [](lua_State* L) {
        // clang-format off
        luabind::module(L)[
            luabind::def("setAppSize", &SetAppSize),
            luabind::def("setAppFps", &SetAppFps),
            luabind::def("setAppTitle", &SetAppTitle),
            luabind::def("setAppLog", &SetAppLog)
        ];
        // clang-format on
    });
}

void RunStartupScript() { RunStartupScript(GamePath("script/hge.luac").c_str()); }

#include "toolkit/layout_script.h"

#include <luabind/open.hpp>

#include "platform/lua_script.h"

lua_State* OpenLayoutScript(const char* path, const LayoutRegistrations& registrations)
{
    lua_State* L = OpenScriptState();
    if (!L) return nullptr;
    if (registrations) {
        luabind::open(L);
        registrations(L);
    }
    // A missing or broken script, or an error while it runs, is logged;
    // whatever the loaders built before stays.
    if (path) RunScriptFile(L, path);
    return L;
}

void RunLayoutScript(const char* path, const LayoutRegistrations& registrations, const LayoutGlobalsReader& readGlobals)
{
    if (!path) return;
    lua_State* L = OpenLayoutScript(path, registrations);
    if (!L) return;
    if (readGlobals) {
        BeginReadingGlobals(L);
        readGlobals(L);
    }
    CloseScriptState(L);
}

float LayoutNumber(lua_State* L, const char* key) { return static_cast<float>(ScriptGlobalNumber(L, key)); }

const char* LayoutString(lua_State* L, const char* key) { return ScriptGlobalText(L, key); }

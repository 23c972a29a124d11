#include "toolkit/layout_script.h"

#include <cmath>

#include <luabind/function.hpp>
#include <luabind/open.hpp>
#include <luabind/scope.hpp>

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

int LayoutWhole(lua_State* L, const char* key) { return WholeScreenNumber(LayoutNumber(L, key)); }

int WholeScreenNumber(double value)
{
    if (std::isnan(value)) return 0;
    if (value > 1.0e6) return 1000000;
    if (value < -1.0e6) return -1000000;
    return static_cast<int>(value);
}

namespace {

template <typename Function>
void Register(lua_State* L, const char* name, Function function)
{
    luabind::module(L)[luabind::def(name, function)];
}

}  // namespace

void RegisterScriptFunction(lua_State* L, const char* name, int (*function)()) { Register(L, name, function); }

void RegisterScriptFunction(lua_State* L, const char* name, void (*function)(float, float, int))
{
    Register(L, name, function);
}

void RegisterScriptFunction(lua_State* L, const char* name, void (*function)(const char*, float, float))
{
    Register(L, name, function);
}

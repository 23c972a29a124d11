/*
 * Runs layout scripts in Lua states of their own and turns their globals into bounded numbers and
 * text. RunLayoutScript gets its state from OpenLayoutScript, lets the caller's reader pull the
 * globals and then closes it. LayoutWhole and LayoutFontSize build on LayoutNumber, so its bounds
 * hold for them too.
 */
#include "toolkit/layout_script.h"

#include <cmath>

#include <luabind/function.hpp>
#include <luabind/open.hpp>
#include <luabind/scope.hpp>

#include <cmath>
#include <string>

#include "engine/hge.h"
#include "platform/lua_script.h"

namespace {

// The script whose globals are being read, for the log.
std::string readingScript;

// Takes an engine reference for one line and gives it back; without an engine the value is held
// all the same, just not logged.
void LogHeld(const char* key, double value, double used, const char* why)
{
    HGE* engine = hgeCreate(HGE_VERSION);
    if (!engine) return;
    engine->System_Log("Layout script %s: %s = %g %s; %g is used", readingScript.c_str(), key ? key : "?", value, why,
                       used);
    engine->Release();
}

}  // namespace

lua_State* OpenLayoutScript(const char* path, const LayoutRegistrations& registrations)
{
    lua_State* L = OpenScriptState();
    if (!L) return nullptr;
    if (registrations) {
        // luabind's module and def need its registry in the state, so this must come before the
        // registrations.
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
        readingScript = path;
        readGlobals(L);
        readingScript.clear();
    }
    CloseScriptState(L);
}

float LayoutNumber(lua_State* L, const char* key)
{
    const double value = ScriptGlobalNumber(L, key);
    // Tested first: ordered comparisons with NaN are false, so NaN would slip past the reach test
    // and into LayoutWhole's cast.
    if (std::isnan(value)) {
        // Its sign as printed differs between machines: the log names none.
        LogHeld(key, std::fabs(value), 0, "is not a number");
        return 0;
    }
    if (std::fabs(value) > kLayoutReach) {
        const double used = value < 0 ? -kLayoutReach : kLayoutReach;
        LogHeld(key, value, used, "is beyond the reach of a layout");
        return static_cast<float>(used);
    }
    return static_cast<float>(value);
}

int32_t LayoutWhole(lua_State* L, const char* key) { return static_cast<int32_t>(LayoutNumber(L, key)); }

int32_t LayoutFontSize(lua_State* L, const char* key)
{
    // On a screen 768 high, 900 gives 768 and -5 gives 0, both logged; without an engine or a
    // positive height the limit is 600.
    const int32_t size = LayoutWhole(L, key);
    int32_t largest = 600;
    if (HGE* engine = hgeCreate(HGE_VERSION)) {
        if (const int height = engine->System_GetState(HGE_SCREENHEIGHT); height > 0) largest = height;
        engine->Release();
    }
    const int32_t used = size < 0 ? 0 : size > largest ? largest : size;
    if (used != size) LogHeld(key, size, used, "is no glyph size the screen can show");
    return used;
}

const char* LayoutString(lua_State* L, const char* key) { return ScriptGlobalText(L, key); }

int WholeScreenNumber(double value)
{
    // Casting a double outside int's range is undefined, so the limits come before the cast: 2.5e9
    // gives 1000000, -7.9 gives -7.
    if (std::isnan(value)) return 0;
    if (value > 1.0e6) return 1000000;
    if (value < -1.0e6) return -1000000;
    return static_cast<int>(value);
}

namespace {

// luabind takes its argument checks from the function's type, so each overload passes its exact
// pointer type on.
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

// The one way the game runs a layout script (screens, the game background,
// start-up and the clock): the script's own Lua state with the base library
// only, luabind and the caller's functions registered, the file run under
// the limits of platform/lua_script.h.
#pragma once

#include <cstdint>
#include <functional>

struct lua_State;

// Registers the caller's functions; called with luabind already opened on the
// state, it runs luabind::module(L)[ def(...), ... ].
using LayoutRegistrations = std::function<void(lua_State*)>;
// Reads a script's globals after the run, before the state closes (see
// LayoutNumber and LayoutString).
using LayoutGlobalsReader = std::function<void(lua_State*)>;

// Runs the script at path (already absolute) in a Lua state of its own with
// the base library only, as every game script runs (platform/lua_script.h:
// source text only, memory cap, time budget). With registrations, luabind is
// opened and the loaders registered first; luabind checks every call's
// arguments, and a wrong call ends the run while earlier calls keep their
// effect. A missing or broken script is skipped, with a line in the log.
// readGlobals, when given, runs after the script (also when it failed). The
// state is closed before returning. A null path does nothing.
void RunLayoutScript(const char* path, const LayoutRegistrations& registrations,
                     const LayoutGlobalsReader& readGlobals = {});

// The same run for a script whose functions the game calls afterwards (the
// clock draws through its script every frame): the state is returned open,
// and the caller closes it with CloseScriptState. A missing or broken script
// still gives the state, with whatever ran before the failure, so that the
// caller finds the failure out when it calls in; a null path runs nothing,
// leaving only the registrations. Null only when no state could be made.
lua_State* OpenLayoutScript(const char* path, const LayoutRegistrations& registrations);

// Layout numbers are held within this far of the origin: beyond any
// screen, and a sum of a few of them (a row's place) still fits an int.
constexpr float kLayoutReach = 16384;

// For readGlobals. A global as a number; 0 when unset or not convertible.
// No script code runs while reading (raw lookups). A number that is not
// finite reads as 0, one beyond kLayoutReach as the nearest end; either is
// logged with the script and the global's name.
float LayoutNumber(lua_State* L, const char* key);
// The same truncated to a whole number.
int32_t LayoutWhole(lua_State* L, const char* key);
// A glyph size: a whole number held within 0 and the screen's height (a
// larger glyph shows nothing more and costs memory by the square), logged
// when held.
int32_t LayoutFontSize(lua_State* L, const char* key);
// A global as text (a number converted), or null when unset or of another
// type. Valid until the state is closed.
const char* LayoutString(lua_State* L, const char* key);

// A script's number as a whole screen number: truncated toward zero; NaN
// reads 0 and values no screen can hold are pinned to +-1000000, so that the
// conversion stays defined.
int WholeScreenNumber(double value);

// For a state kept open (OpenLayoutScript) by code that does not speak
// luabind itself: registers one function as the global name, with luabind's
// checking of every call's arguments.
void RegisterScriptFunction(lua_State* L, const char* name, int (*function)());
void RegisterScriptFunction(lua_State* L, const char* name, void (*function)(float, float, int));
void RegisterScriptFunction(lua_State* L, const char* name, void (*function)(const char*, float, float));

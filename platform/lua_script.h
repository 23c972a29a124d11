// Every Lua script the game runs (start-up, layout and clock scripts) goes
// through here, so that no script file can crash or freeze the game:
//
// - source text only: Lua 5.1 trusts precompiled chunks, and a damaged one
//   crashes it, so a chunk starting with Lua's binary signature is refused
//   (also by the scripts' own load, loadstring, loadfile and dofile);
// - a memory cap per state (kScriptMemoryLimit): a script that eats memory
//   gets Lua's "not enough memory" error;
// - a CPU-time budget per run and per call, kept by a count hook: a script
//   that never ends gets an error instead of holding the frame loop;
// - every failure (missing file, refused chunk, syntax or run-time error,
//   budget, memory) is one line in the engine log naming the script.
//
// A script from start to end (toolkit/layout_script.h does this for every
// layout script, and keeps the clock's state open):
//
//   lua_State* L = OpenScriptState();        // base library only
//   ... luabind::open(L), register functions ...
//   RunScriptFile(L, path);                  // false (logged) on failure
//   BeginReadingGlobals(L);                  // then ScriptGlobalNumber/Text
//   CloseScriptState(L);
#pragma once

#include <cstddef>
#include <string>

struct lua_State;

// Bytes a script state may hold (less in the fuzzing build, for speed).
#ifndef TAVORINE_SCRIPT_MEMORY_LIMIT
#define TAVORINE_SCRIPT_MEMORY_LIMIT (32u << 20)
#endif
constexpr size_t kScriptMemoryLimit = TAVORINE_SCRIPT_MEMORY_LIMIT;
// CPU seconds for running a whole script file and for one call into a
// script (the clock draws through two calls every frame). The fuzzing build
// sets a shorter run budget, so that endless inputs do not slow it down.
#ifndef TAVORINE_SCRIPT_RUN_BUDGET
#define TAVORINE_SCRIPT_RUN_BUDGET 1.0
#endif
constexpr double kScriptRunBudget = TAVORINE_SCRIPT_RUN_BUDGET;
constexpr double kScriptCallBudget = 0.1;
// Tests of endless scripts set a shorter run budget, so that they need not
// spend the game's; 0 brings kScriptRunBudget back.
void SetScriptRunBudgetForTests(double seconds);
// Longest script file read, in bytes.
constexpr size_t kScriptFileLimit = 1u << 20;

// A new state with the base library opened, under the memory cap and the
// count hook; print writes (a few lines of) its text to the engine log.
// Null when no state could be made.
lua_State* OpenScriptState();

// Closes a state made by OpenScriptState. Finalizers the script left run
// within a fresh budget.
void CloseScriptState(lua_State* L);

// Loads the source file at path as a chunk, as luaL_loadfile does: 0 with the
// chunk on the stack, or a Lua error code with the message on the stack.
// Refuses precompiled chunks, anything that is not a regular file and files
// over kScriptFileLimit. Nothing is logged.
int LoadScriptFile(lua_State* L, const char* path);

// Loads and runs the file at path within kScriptRunBudget. On failure logs
// "Script <path>: <reason>" and returns false. The stack is left as it was.
bool RunScriptFile(lua_State* L, const char* path);

// Calls the script's global function `name` with no arguments within
// kScriptCallBudget, fully protected (a global that is not a function is an
// error too). On failure returns false with the reason in *error.
bool CallScriptFunction(lua_State* L, const char* name, std::string* error);

// After the run: globals can then be read with the two functions below
// without running any script code (no metamethods, no collection).
void BeginReadingGlobals(lua_State* L);
// A global as a number: 0 when unset or not a number or a numeric string.
double ScriptGlobalNumber(lua_State* L, const char* key);
// A global as text (a number converted), or null when unset or another
// type. Valid until the state is closed.
const char* ScriptGlobalText(lua_State* L, const char* key);

#include "platform/lua_script.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

#include "engine/hge.h"
#include "platform/files.h"

namespace {

// Instructions between two looks at the clock; after the budget is spent the
// hook fires on every instruction, so that a script catching the error with
// its own pcall is stopped again at once, all the way out.
constexpr int kHookInterval = 1000;
// Lines of print output logged per state.
constexpr int kPrintLines = 20;

// What a state's allocator knows: reached through lua_getallocf, so the hook
// and the replaced base functions find it too.
struct Limits {
    size_t used = 0;
    size_t cap = kScriptMemoryLimit;
    double deadline = std::numeric_limits<double>::infinity();  // thread CPU seconds
    int printed = 0;
};

Limits* LimitsOf(lua_State* L)
{
    void* ud = nullptr;
    lua_getallocf(L, &ud);
    return static_cast<Limits*>(ud);
}

void* Allocate(void* ud, void* ptr, size_t osize, size_t nsize)
{
    auto* limits = static_cast<Limits*>(ud);
    if (nsize == 0) {
        std::free(ptr);
        limits->used -= osize;
        return nullptr;
    }
    if (nsize > osize && (limits->used > limits->cap || nsize - osize > limits->cap - limits->used)) return nullptr;
    void* p = std::realloc(ptr, nsize);
    // Lua counts on a block never failing to shrink.
    if (!p) return nsize <= osize ? ptr : nullptr;
    limits->used = limits->used - osize + nsize;
    return p;
}

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void CountHook(lua_State* L, lua_Debug*)
{
    Limits* limits = LimitsOf(L);
    if (ThreadSeconds() < limits->deadline) return;
    lua_sethook(L, CountHook, LUA_MASKCOUNT, 1);
    luaL_error(L, "the script ran too long and was stopped");
}

std::atomic<double> testRunBudget{0};

double RunBudget()
{
    const double seconds = testRunBudget.load();
    return seconds > 0 ? seconds : kScriptRunBudget;
}

void ArmBudget(lua_State* L, double seconds)
{
    LimitsOf(L)->deadline = ThreadSeconds() + seconds;
    lua_sethook(L, CountHook, LUA_MASKCOUNT, kHookInterval);
}

HGE* Engine() { return hgeCreate(HGE_VERSION); }

void Log(const std::string& line)
{
    HGE* engine = Engine();
    if (!engine) return;
    engine->System_Log("%s", line.c_str());
    engine->Release();
}

// A Lua error message (or whatever else was raised) as text; pops it.
std::string PopMessage(lua_State* L)
{
    const char* message = lua_tostring(L, -1);
    std::string text = message ? message : "an error object that is not text";
    lua_pop(L, 1);
    return text;
}

// ---------------------------------------------------------------- loading

bool IsPrecompiled(const char* data, size_t size) { return size > 0 && data[0] == LUA_SIGNATURE[0]; }

struct Piece {
    const char* data;
    size_t size;
};

const char* ReadPiece(lua_State*, void* ud, size_t* size)
{
    auto* piece = static_cast<Piece*>(ud);
    *size = piece->size;
    piece->size = 0;
    return *size ? piece->data : nullptr;
}

constexpr const char* kPrecompiled = "precompiled chunks are not loaded, only Lua source text";

// Loads text as a chunk, refusing a precompiled one (the message is then left
// for the caller to push).
int LoadText(lua_State* L, const char* data, size_t size, const char* chunkName, bool& refused)
{
    refused = IsPrecompiled(data, size);
    if (refused) return LUA_ERRSYNTAX;
    Piece piece{data, size};
    return lua_load(L, ReadPiece, &piece, chunkName);
}

// ---------------------------------------------------------------- the base library's loaders, text only

int TextLoadString(lua_State* L)
{
    size_t size = 0;
    const char* text = luaL_checklstring(L, 1, &size);
    const char* name = luaL_optstring(L, 2, text);
    bool refused = false;
    if (LoadText(L, text, size, name, refused) == 0) return 1;
    if (refused) lua_pushstring(L, kPrecompiled);
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

// load(f): the pieces come from calling f; the first one decides.
struct FunctionReader {
    bool first = true;
};

const char* ReadFromFunction(lua_State* L, void* ud, size_t* size)
{
    auto* reader = static_cast<FunctionReader*>(ud);
    luaL_checkstack(L, 2, "too many nested functions");
    lua_pushvalue(L, 1);
    lua_call(L, 0, 1);
    if (lua_isnil(L, -1)) {
        *size = 0;
        return nullptr;
    }
    if (!lua_isstring(L, -1)) luaL_error(L, "reader function must return a string");
    lua_replace(L, 3);  // kept alive in a stack slot while Lua reads it
    const char* piece = lua_tolstring(L, 3, size);
    if (reader->first && *size > 0) {
        reader->first = false;
        if (IsPrecompiled(piece, *size)) luaL_error(L, kPrecompiled);
    }
    return piece;
}

int TextLoad(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TFUNCTION);
    const char* name = luaL_optstring(L, 2, "=(load)");
    lua_settop(L, 3);
    FunctionReader reader;
    if (lua_load(L, ReadFromFunction, &reader, name) == 0) return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int TextLoadFile(lua_State* L)
{
    const char* path = luaL_checkstring(L, 1);
    if (LoadScriptFile(L, path) == 0) return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int TextDoFile(lua_State* L)
{
    const char* path = luaL_checkstring(L, 1);
    const int base = lua_gettop(L);
    if (LoadScriptFile(L, path) != 0) lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - base;
}

// print: a few lines to the engine log, where the game's other messages are.
int LogPrint(lua_State* L)
{
    const int count = lua_gettop(L);
    luaL_checkstack(L, count * 2 + 2, "too many values to print");
    // Everything that can raise a Lua error happens before any C++ object
    // exists in this frame.
    for (int i = 1; i <= count; ++i) {
        lua_getglobal(L, "tostring");
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        if (!lua_isstring(L, -1)) return luaL_error(L, "'tostring' must return a string to 'print'");
        if (i < count) lua_pushliteral(L, "\t");
    }
    if (count == 0) lua_pushliteral(L, "");
    lua_concat(L, count == 0 ? 1 : count * 2 - 1);
    Limits* limits = LimitsOf(L);
    if (limits->printed <= kPrintLines) {
        const char* text = lua_tostring(L, -1);
        Log(limits->printed < kPrintLines ? std::string("Script output: ") + (text ? text : "")
                                          : std::string("Script output: more lines not logged"));
    }
    ++limits->printed;
    return 0;
}

// xpcall with the handler called after the failed call has unwound. Lua
// runs a message handler with hooks off when the error came from a hook, so
// a handler that never ends would escape the time budget.
int UnwoundXpcall(lua_State* L)
{
    luaL_checkany(L, 2);
    lua_settop(L, 2);
    lua_pushvalue(L, 1);
    if (lua_pcall(L, 0, LUA_MULTRET, 0) == 0) {
        lua_pushboolean(L, 1);
        lua_insert(L, 3);
        return lua_gettop(L) - 2;
    }
    lua_pushvalue(L, 2);
    lua_insert(L, -2);
    lua_call(L, 1, 1);
    lua_pushboolean(L, 0);
    lua_insert(L, -2);
    return 2;
}

// ---------------------------------------------------------------- calls

struct Call {
    const char* name;
};

int CallGlobal(lua_State* L)
{
    const auto* call = static_cast<const Call*>(lua_touserdata(L, 1));
    lua_pushstring(L, call->name);
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (!lua_isfunction(L, -1)) return luaL_error(L, "no function '%s'", call->name);
    lua_call(L, 0, 0);
    return 0;
}

// CallGlobal's closure is made once per state and kept in the registry under
// this key: lua_cpcall would make a new one on every call, and the clock
// calls in every frame.
const char kCallerKey = 0;

int OpenLibrary(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&kCallerKey));
    lua_pushcfunction(L, CallGlobal);
    lua_rawset(L, LUA_REGISTRYINDEX);
    luaopen_base(L);
    static const luaL_Reg replaced[] = {
        {"load", TextLoad},  {"loadstring", TextLoadString}, {"loadfile", TextLoadFile}, {"dofile", TextDoFile},
        {"print", LogPrint}, {"xpcall", UnwoundXpcall},      {nullptr, nullptr},
    };
    luaL_register(L, "_G", replaced);
    // Lua runs finalizers with hooks off: newproxy, the only way for a
    // script to give one, goes.
    lua_pushnil(L);
    lua_setfield(L, -2, "newproxy");
    return 0;
}

int Panic(lua_State* L)
{
    // Lua ends the process after this; at least the log says why.
    const char* message = lua_tostring(L, -1);
    Log(std::string("Script: unprotected error: ") + (message ? message : "no message"));
    return 0;
}

}  // namespace

lua_State* OpenScriptState()
{
    auto* limits = new Limits;
    lua_State* L = lua_newstate(Allocate, limits);
    if (!L) {
        delete limits;
        return nullptr;
    }
    lua_atpanic(L, Panic);
    if (lua_cpcall(L, OpenLibrary, nullptr) != 0) {
        Log("Script: no memory for a script state");
        CloseScriptState(L);
        return nullptr;
    }
    ArmBudget(L, RunBudget());
    return L;
}

void SetScriptRunBudgetForTests(double seconds) { testRunBudget.store(seconds); }

void CloseScriptState(lua_State* L)
{
    if (!L) return;
    Limits* limits = LimitsOf(L);
    limits->cap = kScriptMemoryLimit;
    ArmBudget(L, kScriptCallBudget);
    lua_close(L);
    delete limits;
}

int LoadScriptFile(lua_State* L, const char* path)
{
    if (!path) path = "";
    // No C++ object may be alive when a Lua error could unwind past this
    // frame: the messages are pushed after the strings are gone.
    char problem[128] = {};
    int status;
    {
        std::string text, why;
        if (ReadSmallFile(path, kScriptFileLimit, text, why) != ReadStatus::Read) {
            std::snprintf(problem, sizeof problem, "cannot open: %s", why.c_str());
            status = LUA_ERRFILE;
        } else {
            // As luaL_loadfile: a first line starting with # is skipped, its
            // line end kept so that line numbers still match.
            size_t start = 0;
            if (!text.empty() && text[0] == '#') {
                start = text.find('\n');
                if (start == std::string::npos) start = text.size();
                // luaL_loadfile also takes a binary chunk after that line.
                if (start + 1 < text.size() && IsPrecompiled(&text[start + 1], 1)) {
                    std::snprintf(problem, sizeof problem, "%s", kPrecompiled);
                    start = text.size();
                }
            }
            const std::string chunkName = std::string("@") + path;
            bool refused = false;
            if (problem[0]) {
                status = LUA_ERRSYNTAX;
            } else {
                status = LoadText(L, text.data() + start, text.size() - start, chunkName.c_str(), refused);
                if (refused) std::snprintf(problem, sizeof problem, "%s", kPrecompiled);
            }
        }
    }
    if (problem[0]) lua_pushfstring(L, "%s: %s", path, problem);
    return status;
}

bool RunScriptFile(lua_State* L, const char* path)
{
    if (!L) return false;
    const int top = lua_gettop(L);
    const char* name = path ? path : "";
    int status = LoadScriptFile(L, name);
    if (status == 0) {
        ArmBudget(L, RunBudget());
        status = lua_pcall(L, 0, 0, 0);
    }
    if (status != 0) {
        // Lua's own messages start with the script's path; others get it.
        const std::string message = PopMessage(L);
        const bool named = *name && message.compare(0, std::strlen(name), name) == 0;
        Log("Script " + (named ? message : std::string(name) + ": " + message));
    }
    lua_settop(L, top);
    return status == 0;
}

bool CallScriptFunction(lua_State* L, const char* name, std::string* error)
{
    if (!L || !name) return false;
    const int top = lua_gettop(L);
    Call call{name};
    ArmBudget(L, kScriptCallBudget);
    // Neither push nor the raw lookup can fail or allocate.
    lua_pushlightuserdata(L, const_cast<char*>(&kCallerKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, &call);
    const int status = lua_pcall(L, 1, 0, 0);
    if (status != 0) {
        std::string message = PopMessage(L);
        if (error) *error = message;
    }
    lua_settop(L, top);
    return status == 0;
}

void BeginReadingGlobals(lua_State* L)
{
    if (!L) return;
    lua_settop(L, 0);
    // Reading runs no script code: raw lookups, and no collection that
    // could call a finalizer. What the reads add is small.
    lua_gc(L, LUA_GCSTOP, 0);
    LimitsOf(L)->cap = std::numeric_limits<size_t>::max();
}

double ScriptGlobalNumber(lua_State* L, const char* key)
{
    if (!L || !key || !lua_checkstack(L, 2)) return 0;
    lua_pushstring(L, key);
    lua_rawget(L, LUA_GLOBALSINDEX);
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

const char* ScriptGlobalText(lua_State* L, const char* key)
{
    if (!L || !key || !lua_checkstack(L, 2)) return nullptr;
    // The value stays on the stack until the state is closed, so the text
    // (also a number converted to text) lives as long as the state.
    lua_pushstring(L, key);
    lua_rawget(L, LUA_GLOBALSINDEX);
    return lua_tolstring(L, -1, nullptr);
}

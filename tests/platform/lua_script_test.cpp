// Game scripts run as text only, within a memory cap and a time budget: what
// a damaged or hostile script file can do ends in a logged error, never in a
// crash or a frozen game.
#include "platform/lua_script.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

extern "C" {
#include <lua.h>
}

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/hge.h"
#include "support/lua_chunks.h"
#include "support/scratch_files.h"

namespace {

class LuaScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine_ = hgeCreate(HGE_VERSION);
        dir = ::testing::TempDir() + "luascriptXXXXXX";
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        hgetest::SetLogObserver([this](const std::string& line) { log.push_back(line); });
    }

    void TearDown() override
    {
        hgetest::SetLogObserver({});
        SetScriptRunBudgetForTests(0);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        engine_->Release();
    }

    std::string Write(const std::string& name, const std::string& text) { return WriteScratchFile(dir, name, text); }

    // Runs the text as a script file; the globals it leaves are read with
    // `read` before the state closes.
    bool Run(const std::string& text, const std::function<void(lua_State*)>& read = {})
    {
        const std::string path = Write("script.lua", text);
        lua_State* L = OpenScriptState();
        EXPECT_NE(L, nullptr);
        const bool ok = RunScriptFile(L, path.c_str());
        BeginReadingGlobals(L);
        if (read) read(L);
        CloseScriptState(L);
        return ok;
    }

    std::string Log() const
    {
        std::string all;
        for (const std::string& line : log) all += line + "\n";
        return all;
    }

    std::string dir;
    std::vector<std::string> log;

private:
    HGE* engine_ = nullptr;
};

TEST_F(LuaScriptTest, SourceTextRunsAndItsGlobalsAreRead)
{
    double x = 0;
    std::string name;
    EXPECT_TRUE(Run("#!/usr/bin/env lua\nx = 552.5\nname = 'back'\n", [&](lua_State* L) {
        x = ScriptGlobalNumber(L, "x");
        name = ScriptGlobalText(L, "name");
    }));
    EXPECT_DOUBLE_EQ(x, 552.5);
    EXPECT_EQ(name, "back");
    EXPECT_TRUE(log.empty()) << Log();
}

// Lua 5.1 runs precompiled chunks without checking them well enough; a
// damaged one crashes it. Scripts are refused unless they are source text,
// and a script cannot get round it with the base library's own loaders.
TEST_F(LuaScriptTest, PrecompiledChunksAreRefused)
{
    const std::string chunk = PrecompiledChunk("x = 1");
    ASSERT_FALSE(chunk.empty());
    ASSERT_EQ(chunk[0], '\x1b');

    bool set = true;
    EXPECT_FALSE(Run(chunk, [&](lua_State* L) { set = ScriptGlobalNumber(L, "x") != 0; }));
    EXPECT_FALSE(set);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find(dir + "/script.lua"), std::string::npos) << log[0];
    EXPECT_NE(log[0].find("precompiled chunks are not loaded"), std::string::npos) << log[0];
    // The chunk's raw bytes do not reach the log.
    EXPECT_EQ(log[0].find('\x1b'), std::string::npos);

    // Also after a # line, which luaL_loadfile skips before looking.
    log.clear();
    EXPECT_FALSE(Run("#!lua\n" + chunk));
    EXPECT_NE(Log().find("precompiled"), std::string::npos) << Log();

    const std::string binary = Write("chunk.luac", chunk);
    std::string escaped;
    for (unsigned char c : chunk) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\%d", c);
        escaped += hex;
    }
    const std::string source = "local chunk = '" + escaped +
                               "'\n"
                               "r1, e1 = loadstring(chunk)\n"
                               "local given = false\n"
                               "r2, e2 = load(function() if given then return nil end given = true return chunk end)\n"
                               "r3, e3 = loadfile('" +
                               binary +
                               "')\n"
                               "ok4, e4 = pcall(dofile, '" +
                               binary +
                               "')\n"
                               "src = loadstring('return 7')()\n";
    std::vector<std::string> results;
    double src = 0;
    EXPECT_TRUE(Run(source, [&](lua_State* L) {
        for (const char* key : {"r1", "r2", "r3", "ok4"}) {
            const char* t = ScriptGlobalText(L, key);
            results.push_back(std::string(key) + "=" + (t ? t : "nil"));
        }
        for (const char* key : {"e1", "e2", "e3", "e4"}) {
            const char* t = ScriptGlobalText(L, key);
            results.push_back(std::string(key) + (t && std::string(t).find("precompiled") != std::string::npos
                                                      ? " refused"
                                                      : " not refused"));
        }
        src = ScriptGlobalNumber(L, "src");
    })) << Log();
    EXPECT_EQ(results, (std::vector<std::string>{"r1=nil", "r2=nil", "r3=nil", "ok4=nil", "e1 refused", "e2 refused",
                                                 "e3 refused", "e4 refused"}));
    EXPECT_DOUBLE_EQ(src, 7);  // source text still loads
}

// Scripts that never end are stopped by the time budget, however they try to
// carry on: catching the error, in a coroutine, in an error handler, or in a
// finalizer that runs when the state closes.
TEST_F(LuaScriptTest, EndlessScriptsAreStopped)
{
    const char* endless[] = {
        "while true do end",
        "while true do pcall(function() while true do end end) end",
        "local function f() return f() end f()",
        "local co = coroutine.wrap(function() while true do end end) co()",
        "xpcall(function() error('x') end, function() while true do end end) while true do end",
        "while true do pcall(pcall, pcall, error) end",
    };
    // The first runs within the game's own budget; the rest within a short
    // one, since each spends all of it.
    bool first = true;
    for (const char* script : endless) {
        SetScriptRunBudgetForTests(first ? 0 : 0.05);
        first = false;
        log.clear();
        const auto start = std::chrono::steady_clock::now();
        double before = 0;
        EXPECT_FALSE(Run(std::string("before = 1\n") + script, [&](lua_State* L) {
            before = ScriptGlobalNumber(L, "before");
        })) << script;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_DOUBLE_EQ(before, 1) << script;
        EXPECT_NE(Log().find("ran too long"), std::string::npos) << script << ": " << Log();
        // CPU time is the budget; wall time only bounds a hang.
        EXPECT_LT(seconds, 60) << script;
    }
}

// Lua runs finalizers with hooks off, out of the budget's reach; scripts
// cannot make one.
TEST_F(LuaScriptTest, ScriptsCannotLeaveFinalizers)
{
    std::string type;
    EXPECT_TRUE(Run("t = type(newproxy)\n", [&](lua_State* L) { type = ScriptGlobalText(L, "t"); }));
    EXPECT_EQ(type, "nil");
}

// xpcall still calls its handler with the error, after the call unwound.
TEST_F(LuaScriptTest, XpcallHandsTheErrorToItsHandler)
{
    std::string results;
    EXPECT_TRUE(
        Run("local ok, v = xpcall(function() error('boom', 0) end, function(m) return 'handled ' .. m end)\n"
            "local ok2, a, b = xpcall(function() return 1, 2 end, print)\n"
            "r = tostring(ok) .. ' ' .. v .. ' ' .. tostring(ok2) .. ' ' .. a .. ' ' .. b\n",
            [&](lua_State* L) { results = ScriptGlobalText(L, "r"); }))
        << Log();
    EXPECT_EQ(results, "false handled boom true 1 2");
}

TEST_F(LuaScriptTest, ScriptsThatEatMemoryAreStopped)
{
    const char* hungry[] = {
        "local t = {} while true do t[#t + 1] = {} end",
        "local s = 'x' while true do s = s .. s end",
        "local t = {} for i = 1, 1e9 do t[i] = i end",
    };
    for (const char* script : hungry) {
        log.clear();
        EXPECT_FALSE(Run(script)) << script;
        EXPECT_NE(Log().find("not enough memory"), std::string::npos) << script << ": " << Log();
    }
}

// Reading the globals after the run runs none of the script's code, so a
// metatable on the globals cannot loop, fail or crash the reader.
TEST_F(LuaScriptTest, ReadingGlobalsRunsNoScriptCode)
{
    double x = -1, missing = -1;
    const char* text = "sentinel";
    EXPECT_TRUE(
        Run("x = 3\n"
            "setmetatable(_G, {__index = function() while true do end end})\n",
            [&](lua_State* L) {
                x = ScriptGlobalNumber(L, "x");
                missing = ScriptGlobalNumber(L, "missing");
                text = ScriptGlobalText(L, "missing");
                for (int i = 0; i < 10000; ++i) ScriptGlobalText(L, "x");
            }));
    EXPECT_DOUBLE_EQ(x, 3);
    EXPECT_DOUBLE_EQ(missing, 0);
    EXPECT_EQ(text, nullptr);
}

TEST_F(LuaScriptTest, CallsAreProtectedAndBudgeted)
{
    const std::string path = Write("calls.lua",
                                   "function fine() rawset(_G, 'n', (rawget(_G, 'n') or 0) + 1) end\n"
                                   "function endless() while true do end end\n"
                                   "function failing() error('drawing failed') end\n"
                                   "notAFunction = 5\n"
                                   "setmetatable(_G, {__index = function() error('index') end})\n");
    lua_State* L = OpenScriptState();
    ASSERT_TRUE(RunScriptFile(L, path.c_str()));
    std::string error;
    EXPECT_TRUE(CallScriptFunction(L, "fine", &error)) << error;
    EXPECT_FALSE(CallScriptFunction(L, "endless", &error));
    EXPECT_NE(error.find("ran too long"), std::string::npos) << error;
    EXPECT_FALSE(CallScriptFunction(L, "failing", &error));
    EXPECT_NE(error.find("drawing failed"), std::string::npos) << error;
    EXPECT_FALSE(CallScriptFunction(L, "notAFunction", &error));
    EXPECT_FALSE(CallScriptFunction(L, "absent", &error));
    EXPECT_NE(error.find("no function 'absent'"), std::string::npos) << error;
    // After all that the state still works.
    EXPECT_TRUE(CallScriptFunction(L, "fine", &error)) << error;
    CloseScriptState(L);
}

// What cannot be read as a script is named in the log with its reason.
TEST_F(LuaScriptTest, UnreadableFilesAreLoggedWithTheirReason)
{
    struct Case {
        std::string path;
        const char* reason;
    };
    const std::string big = Write("big.lua", "x = 1\n" + std::string(kScriptFileLimit, '-'));
    const Case cases[] = {
        {dir + "/absent.lua", "No such file or directory"},
        {dir, "It is a folder"},
        {"/dev/zero", "not a regular file"},
        {big, "larger than"},
        {Write("syntax.lua", "x = = 1\n"), "syntax.lua:1:"},
    };
    for (const Case& c : cases) {
        log.clear();
        lua_State* L = OpenScriptState();
        EXPECT_FALSE(RunScriptFile(L, c.path.c_str())) << c.path;
        CloseScriptState(L);
        ASSERT_EQ(log.size(), 1u) << c.path << ": " << Log();
        EXPECT_EQ(log[0].rfind("Script " + c.path, 0), 0u) << log[0];
        EXPECT_NE(log[0].find(c.reason), std::string::npos) << log[0];
    }
}

// print goes to the log, a few lines per script, never raw to the terminal.
TEST_F(LuaScriptTest, PrintIsLoggedAFewLinesPerScript)
{
    EXPECT_TRUE(Run("print('a', 1, nil)\nprint('\\27[2J')\nfor i = 1, 100 do print(i) end\n"));
    ASSERT_EQ(log.size(), 21u) << Log();
    EXPECT_EQ(log[0], "Script output: a\t1\tnil");
    EXPECT_EQ(log[1], "Script output: \\x1B[2J");
    EXPECT_EQ(log[20], "Script output: more lines not logged");
}

}  // namespace

#include <cmath>
#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}

#include <luabind/function.hpp>
#include <luabind/scope.hpp>

#include "platform/lua_script.h"
#include "screens/layout_script.h"
#include "screens_fixture.h"
#include "support/lua_chunks.h"
#include "toolkit/app.h"

namespace {

// What the test loaders were called with, one line per call.
std::vector<std::string> calls;

std::string Text(const char* s) { return s ? std::string("'") + s + "'" : "null"; }

std::string Num(float v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

void ButtonLoader(const char* name, float x, float y, int frames)
{
    calls.push_back("button " + Text(name) + " " + Num(x) + " " + Num(y) + " " + std::to_string(frames));
}

void BackLoader(const char* name, float x, float y)
{
    calls.push_back("back " + Text(name) + " " + Num(x) + " " + Num(y));
}

void Register(lua_State* L)
{
    // clang-format off
    luabind::module(L)[
        luabind::def("loadButton", &ButtonLoader),
        luabind::def("loadBack", &BackLoader)
    ];
    // clang-format on
}

class LayoutScriptTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        calls.clear();
    }

    std::vector<std::string> Run(const std::string& script)
    {
        const std::string path = WriteFile("layout.lua", script);
        RunLayoutScript(path.c_str(), Register);
        return calls;
    }
};

TEST_F(LayoutScriptTest, LoadersReceiveTheirArguments)
{
    EXPECT_EQ(Run("loadBack('back', 0, 12.5)\n"
                  "loadButton('ok', 256, 195.75, 3)\n"
                  "loadButton(nil, -4, 1e3, 2)\n"),
              (std::vector<std::string>{"back 'back' 0 12.5", "button 'ok' 256 195.75 3", "button null -4 1000 2"}));
}

// A wrong call raises a Lua error: the rest of the script does not run, the
// calls before it stand.
TEST_F(LayoutScriptTest, WrongCallEndsTheScriptAndEarlierCallsStand)
{
    const char* wrongCalls[] = {
        "loadButton('b', 1, 2)",        // three arguments where four are declared
        "loadButton('b', 1, 2, 3, 4)",  // one too many
        "loadButton(5, 1, 2, 3)",       // a number for the name
        "loadButton('b', 'x', 2, 3)",   // text for a coordinate
        "loadButton('b', 1, 2, nil)",   // nil for the frame count
        "loadBack({}, 1, 2)",           // a table for the name
        "undefinedLoader('b', 1, 2)",   // no such function
        "error('stop')",
    };
    for (const char* wrong : wrongCalls) {
        calls.clear();
        EXPECT_EQ(Run(std::string("loadButton('a', 1, 2, 3)\n") + wrong + "\nloadBack('c', 0, 0)\n"),
                  (std::vector<std::string>{"button 'a' 1 2 3"}))
            << wrong;
    }
}

TEST_F(LayoutScriptTest, MissingOrBrokenScriptRunsNothing)
{
    RunLayoutScript((dir + "/absent.luac").c_str(), Register);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(Run("loadButton('a', 1, 2, 3)\nthis is not lua\n").empty());
    RunLayoutScript(nullptr, Register);
    EXPECT_TRUE(calls.empty());
}

// Only source text runs (Lua does not check precompiled chunks, and a
// damaged one crashes it), and a script that never ends or eats memory is
// stopped: the loaders called before stand, and the game goes on.
TEST_F(LayoutScriptTest, PrecompiledEndlessAndHungryScriptsAreStopped)
{
    EXPECT_TRUE(Run(PrecompiledChunk("loadButton('a', 1, 2, 3)")).empty());
    calls.clear();
    EXPECT_EQ(Run("loadButton('a', 1, 2, 3)\nwhile true do end\nloadBack('c', 0, 0)\n"),
              (std::vector<std::string>{"button 'a' 1 2 3"}));
    calls.clear();
    EXPECT_EQ(Run("loadButton('a', 1, 2, 3)\nlocal s = 'x' while true do s = s .. s end\n"),
              (std::vector<std::string>{"button 'a' 1 2 3"}));
}

TEST_F(LayoutScriptTest, GlobalsAreReadAfterTheRun)
{
    const std::string path = WriteFile("globals.lua",
                                       "score_posx = 552.5\n"
                                       "score_posy = 120\n"
                                       "back = 'input_back'\n"
                                       "ok_num = 3\n"
                                       "numeric_text = '17'\n");
    float x = -1, y = -1, num = -1, unset = -1, fromText = -1;
    std::string back, okNumText;
    const char* missing = "sentinel";
    RunLayoutScript(path.c_str(), {}, [&](lua_State* L) {
        x = LayoutNumber(L, "score_posx");
        y = LayoutNumber(L, "score_posy");
        num = LayoutNumber(L, "ok_num");
        unset = LayoutNumber(L, "not_set");
        fromText = LayoutNumber(L, "numeric_text");
        back = LayoutString(L, "back");
        okNumText = LayoutString(L, "ok_num");
        missing = LayoutString(L, "not_set");
        // Texts read earlier are still intact after more reads.
        for (int i = 0; i < 100; ++i) LayoutString(L, "ok_num");
        EXPECT_STREQ(LayoutString(L, "back"), "input_back");
    });
    EXPECT_FLOAT_EQ(x, 552.5f);
    EXPECT_FLOAT_EQ(y, 120);
    EXPECT_FLOAT_EQ(num, 3);
    EXPECT_FLOAT_EQ(unset, 0);
    EXPECT_FLOAT_EQ(fromText, 17);
    EXPECT_EQ(back, "input_back");
    EXPECT_EQ(okNumText, "3");
    EXPECT_EQ(missing, nullptr);
}

// Whole numbers for positions and sizes: truncated toward zero, and pinned
// where a plain conversion would be undefined.
TEST_F(LayoutScriptTest, WholeNumbersTruncateAndPin)
{
    const struct {
        double value;
        int whole;
    } cases[] = {
        {552.9, 552},
        {-3.9, -3},
        {0.4, 0},
        {1.0e6, 1000000},
        {1.0e12, 1000000},
        {-1.0e12, -1000000},
        {INFINITY, 1000000},
        {-INFINITY, -1000000},
        {NAN, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(WholeScreenNumber(c.value), c.whole) << c.value;

    const std::string path = WriteFile("whole.lua",
                                       "font_size = 14.7\n"
                                       "far = 1e30\n"
                                       "below = -7.5\n");
    int fontSize = -1, far = -1, below = -1, unset = -1;
    RunLayoutScript(path.c_str(), {}, [&](lua_State* L) {
        fontSize = LayoutWhole(L, "font_size");
        far = LayoutWhole(L, "far");
        below = LayoutWhole(L, "below");
        unset = LayoutWhole(L, "not_set");
    });
    EXPECT_EQ(fontSize, 14);
    EXPECT_EQ(far, 16384);  // held within a layout's reach
    EXPECT_EQ(below, -7);
    EXPECT_EQ(unset, 0);
}

// Functions registered one at a time keep luabind's argument checking: a
// wrong call ends the run, the calls before it stand.
TEST_F(LayoutScriptTest, FunctionsRegisteredOneByOneCheckTheirArguments)
{
    const std::string path = WriteFile("one_by_one.lua",
                                       "loadBack('a', 1, 2)\n"
                                       "loadBack(3)\n"
                                       "loadBack('never', 0, 0)\n");
    lua_State* L = OpenLayoutScript(path.c_str(),
                                    [](lua_State* state) { RegisterScriptFunction(state, "loadBack", &BackLoader); });
    ASSERT_NE(L, nullptr);
    CloseScriptState(L);
    EXPECT_EQ(calls, (std::vector<std::string>{"back 'a' 1 2"}));
}

// A script's numbers are held to what a screen can use, and each hold is
// logged with the script and the global: positions within kLayoutReach, a
// glyph size within the screen's height, no number that is not one.
TEST_F(LayoutScriptTest, NumbersAreHeldToWhatAScreenCanShow)
{
    const std::string path = WriteFile("huge.lua",
                                       "font_size = 12000\n"
                                       "small_font = -3\n"
                                       "fine_font = 24.9\n"
                                       "far = 1e10\n"
                                       "near = -1e10\n"
                                       "nothing = 0/0\n"
                                       "plain = -42.5\n");
    std::vector<std::string> log;
    hgetest::SetLogObserver([&](const std::string& line) { log.push_back(line); });
    int32_t font = -1, small = -1, fine = -1, far = 0, near = 0;
    float nothing = -1, plain = 0;
    RunLayoutScript(path.c_str(), {}, [&](lua_State* L) {
        font = LayoutFontSize(L, "font_size");
        small = LayoutFontSize(L, "small_font");
        fine = LayoutFontSize(L, "fine_font");
        far = LayoutWhole(L, "far");
        near = LayoutWhole(L, "near");
        nothing = LayoutNumber(L, "nothing");
        plain = LayoutNumber(L, "plain");
    });
    hgetest::SetLogObserver({});
    const int height = hge->System_GetState(HGE_SCREENHEIGHT);
    ASSERT_GT(height, 0);
    EXPECT_EQ(font, height);
    EXPECT_EQ(small, 0);
    EXPECT_EQ(fine, 24);
    EXPECT_EQ(far, 16384);
    EXPECT_EQ(near, -16384);
    EXPECT_FLOAT_EQ(nothing, 0);
    EXPECT_FLOAT_EQ(plain, -42.5f);
    const std::vector<std::string> want = {
        "Layout script " + path + ": font_size = 12000 is no glyph size the screen can show; " +
            std::to_string(height) + " is used",
        "Layout script " + path + ": small_font = -3 is no glyph size the screen can show; 0 is used",
        "Layout script " + path + ": far = 1e+10 is beyond the reach of a layout; 16384 is used",
        "Layout script " + path + ": near = -1e+10 is beyond the reach of a layout; -16384 is used",
        "Layout script " + path + ": nothing = nan is not a number; 0 is used",
    };
    EXPECT_EQ(log, want);
}

// Globals set before an error are still read; a missing script reads as
// all unset.
TEST_F(LayoutScriptTest, GlobalsAfterAFailedOrMissingScript)
{
    const std::string broken = WriteFile("broken.lua", "a = 5\nerror('stop')\nb = 6\n");
    float a = -1, b = -1;
    RunLayoutScript(broken.c_str(), {}, [&](lua_State* L) {
        a = LayoutNumber(L, "a");
        b = LayoutNumber(L, "b");
    });
    EXPECT_FLOAT_EQ(a, 5);
    EXPECT_FLOAT_EQ(b, 0);

    bool read = false;
    RunLayoutScript((dir + "/absent.luac").c_str(), {}, [&](lua_State* L) {
        read = true;
        EXPECT_FLOAT_EQ(LayoutNumber(L, "a"), 0);
        EXPECT_EQ(LayoutString(L, "a"), nullptr);
    });
    EXPECT_TRUE(read);
}

// Layout scripts get the base library and nothing that reaches files,
// programs or the process.
TEST_F(LayoutScriptTest, OnlyTheBaseLibrary)
{
    const std::string path = WriteFile("libs.lua",
                                       "t_print = type(print)\n"
                                       "t_io = type(io)\n"
                                       "t_os = type(os)\n"
                                       "t_string = type(string)\n"
                                       "t_package = type(package)\n"
                                       "t_require = type(require)\n");
    std::vector<std::string> seen;
    RunLayoutScript(path.c_str(), {}, [&](lua_State* L) {
        for (const char* key : {"t_print", "t_io", "t_os", "t_string", "t_package", "t_require"}) {
            const char* t = LayoutString(L, key);
            seen.push_back(t ? t : "?");
        }
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"function", "nil", "nil", "nil", "nil", "nil"}));
}

// A script the game calls into later (the clock): the state stays open with
// the script's functions and the registrations in it.
TEST_F(LayoutScriptTest, OpenedScriptStaysUsableAfterTheRun)
{
    const std::string path = WriteFile("open.lua",
                                       "loadButton('a', 1, 2, 3)\n"
                                       "function later() n = (n or 0) + 1; loadBack('b', n, 5) end\n");
    lua_State* L = OpenLayoutScript(path.c_str(), Register);
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"button 'a' 1 2 3"}));
    std::string error;
    EXPECT_TRUE(CallScriptFunction(L, "later", &error)) << error;
    EXPECT_TRUE(CallScriptFunction(L, "later", &error)) << error;
    EXPECT_EQ(calls, (std::vector<std::string>{"button 'a' 1 2 3", "back 'b' 1 5", "back 'b' 2 5"}));
    EXPECT_EQ(lua_gettop(L), 0);
    CloseScriptState(L);
}

// A script that is missing, fails part way or is not given still gives the
// state, so that the caller finds the failure out when it calls in: the
// registrations are there, and so is what the script defined before failing.
TEST_F(LayoutScriptTest, OpenedScriptThatFailedStillGivesTheState)
{
    const struct {
        const char* name;
        std::string path;
        bool early;  // `early` was defined
    } cases[] = {
        {"missing", dir + "/absent.lua", false},
        {"fails part way",
         WriteFile("partway.lua",
                   "function early() loadBack('e', 0, 0) end\nerror('stop')\n"
                   "function late() end\n"),
         true},
        {"no path", "", false},
    };
    for (const auto& c : cases) {
        calls.clear();
        lua_State* L = OpenLayoutScript(c.path.empty() ? nullptr : c.path.c_str(), Register);
        ASSERT_NE(L, nullptr) << c.name;
        for (const char* loader : {"loadButton", "loadBack"}) {
            lua_getfield(L, LUA_GLOBALSINDEX, loader);
            EXPECT_EQ(lua_type(L, -1), LUA_TFUNCTION) << c.name << ": " << loader;
            lua_pop(L, 1);
        }
        std::string error;
        EXPECT_FALSE(CallScriptFunction(L, "late", &error)) << c.name;
        EXPECT_EQ(CallScriptFunction(L, "early", &error), c.early) << c.name << ": " << error;
        EXPECT_EQ(calls, c.early ? std::vector<std::string>{"back 'e' 0 0"} : std::vector<std::string>{}) << c.name;
        CloseScriptState(L);
    }
}

// A screen loaded again frees its old manager (it used to stay allocated for
// good), and first drops what was copied from the old manager's pictures.
TEST_F(LayoutScriptTest, LoadingAgainFreesTheOldManager)
{
    WritePicture("strip.bmp", 30, 10);
    const std::string pak = WriteFile(
        "screen.pak", "Animation \"btn\" { texture = \"" + dir + "/strip.bmp\" rect = 0,0,10,10 frames = 3 }\n");
    ScreenResources screen;
    Button button;
    LayoutPicture picture;
    // Managers and toolkit objects each hold an engine reference: the count
    // tells what is still alive.
    const int references = hgetest::ReferenceCount();
    screen.loadResources(pak.c_str(), {&button}, {&picture});
    button.load(screen.animation("btn"), 3, 0, 0);
    picture.load(screen.animation("btn"), 0, 0);
    screen.background.load(screen.animation("btn"), 0, 0);
    ASSERT_FALSE(button.empty());

    screen.loadResources(pak.c_str(), {&button}, {&picture});
    EXPECT_EQ(hgetest::ReferenceCount(), references + 1) << "only the new manager is left";
    EXPECT_TRUE(button.empty());
    EXPECT_EQ(picture.animation, nullptr);
    EXPECT_EQ(screen.background.animation, nullptr);
    EXPECT_NE(screen.animation("btn"), nullptr);
    delete screen.manager;
}

TEST_F(LayoutScriptTest, PictureTakesTheLaterLoadAndDrawsNothingWhenEmpty)
{
    LayoutPicture picture;
    picture.render();
    EXPECT_TRUE(quads.empty());
    Animation* first = MakeStrip(1, 10, 10);
    Animation* second = MakeStrip(1, 20, 20);
    picture.load(first, 1, 2);
    picture.load(second, 30, 40);
    picture.render();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].tex, second->getTexture());
    EXPECT_FLOAT_EQ(quads[0].v[0].x, 30);
    EXPECT_FLOAT_EQ(quads[0].v[0].y, 40);
    picture.load(nullptr, 0, 0);
    quads.clear();
    picture.render();
    EXPECT_TRUE(quads.empty());
}

}  // namespace

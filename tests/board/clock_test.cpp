// The game clock: counting and carrying, and the clock script that reads the
// clock and draws it through the game's functions.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

extern "C" {
#include <lua.h>
}

#include "board/clock.h"
#include "board/game_phase.h"
#include "board/game_screen_fixture.h"
#include "screens/game_screen.h"
#include "support/lua_chunks.h"
#include "toolkit/app.h"

namespace {

struct Time {
    float hours, minutes, seconds;
};

void SetClock(const Time& t)
{
    clockHours = t.hours;
    clockMinutes = t.minutes;
    clockSeconds = t.seconds;
}

// ---------------------------------------------------------------- counting

struct CarryCase {
    std::string name;
    Time before;
    float dt;
    Time after;
};

std::ostream& operator<<(std::ostream& os, const CarryCase& c) { return os << c.name; }

class ClockCarry : public ::testing::TestWithParam<CarryCase> {
protected:
    void TearDown() override { ResetGameClock(); }
};

TEST_P(ClockCarry, AdvancesAndCarries)
{
    const CarryCase& tc = GetParam();
    SetClock(tc.before);
    AdvanceClock(tc.dt);
    EXPECT_FLOAT_EQ(clockHours, tc.after.hours);
    EXPECT_FLOAT_EQ(clockMinutes, tc.after.minutes);
    EXPECT_NEAR(clockSeconds, tc.after.seconds, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Clock, ClockCarry,
                         ::testing::Values(CarryCase{"WithinTheMinute", {0, 0, 12.5f}, 0.25f, {0, 0, 12.75f}},
                                           // The part of the frame beyond the minute is dropped.
                                           CarryCase{"MinuteStartsAtZero", {0, 7, 59.98f}, 0.05f, {0, 8, 0}},
                                           CarryCase{"ExactlySixty", {2, 3, 59.5f}, 0.5f, {2, 4, 0}},
                                           CarryCase{"HourFromTheLastMinute", {0, 59, 59.9f}, 0.2f, {1, 0, 0}},
                                           CarryCase{"HundredHoursWrapToZero", {99, 59, 59.9f}, 0.2f, {0, 0, 0}},
                                           CarryCase{"LongFrameCarriesOneMinuteOnly", {3, 10, 30}, 125.0f, {3, 11, 0}}),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------- the script

using ClockScriptTest = GameScreenFixture;

// Global of the clock script as an integer; -1 when it is not a number.
int ScriptGlobal(const char* name)
{
    lua_pushstring(clockScript, name);
    lua_rawget(clockScript, LUA_GLOBALSINDEX);
    const int value = lua_isnumber(clockScript, -1) ? static_cast<int>(lua_tointeger(clockScript, -1)) : -1;
    lua_pop(clockScript, 1);
    return value;
}

std::string ScriptString(const char* name)
{
    lua_pushstring(clockScript, name);
    lua_rawget(clockScript, LUA_GLOBALSINDEX);
    const char* text = lua_tostring(clockScript, -1);
    std::string value = text ? text : "";
    lua_pop(clockScript, 1);
    return value;
}

TEST_F(ClockScriptTest, ScriptReadsTruncatedValuesAndDrawsSecondsFirst)
{
    LoadClock(
        "function rendermiao() miao = GetMiao(); order = (order or '') .. 'm' end\n"
        "function renderfen() fen = GetFen(); shi = GetShi(); order = order .. 'f' end\n");
    const struct {
        Time time;
        int miao, fen, shi;
    } cases[] = {
        {{5, 34, 12.7f}, 12, 34, 5},
        {{99, 59, 59.999f}, 59, 59, 99},
        {{0, 0, 0.4f}, 0, 0, 0},
    };
    std::string expectedOrder;
    for (const auto& c : cases) {
        SetClock(c.time);
        RenderGameClock();
        expectedOrder += "mf";
        EXPECT_EQ(ScriptGlobal("miao"), c.miao) << c.time.seconds;
        EXPECT_EQ(ScriptGlobal("fen"), c.fen);
        EXPECT_EQ(ScriptGlobal("shi"), c.shi);
    }
    EXPECT_EQ(ScriptString("order"), expectedOrder);
    EXPECT_TRUE(logLines.empty());
}

TEST_F(ClockScriptTest, RenderNumberDrawsTheDigitAtTruncatedCoordinates)
{
    LoadClock("LoadNumber('" + clockStrip +
              "', 6, 8)\n"
              "function rendermiao() RenderNumber(10.9, 20.5, 7) end\n"
              "function renderfen() end\n");
    RenderGameClock();

    ASSERT_EQ(quads.size(), 1u);
    const hgeQuad& q = quads[0];
    EXPECT_EQ(Picture(q), "clock");
    EXPECT_FLOAT_EQ(q.v[0].x, 10);
    EXPECT_FLOAT_EQ(q.v[0].y, 20);
    EXPECT_FLOAT_EQ(q.v[2].x, 16);
    EXPECT_FLOAT_EQ(q.v[2].y, 28);
    // Frame 7 of the strip: texture columns 42..48 of a 64-wide texture.
    const float textureWidth = static_cast<float>(hge->Texture_GetWidth(q.tex));
    EXPECT_FLOAT_EQ(q.v[0].tx * textureWidth, 42);
    EXPECT_FLOAT_EQ(q.v[2].tx * textureWidth, 48);
}

// The clock draws through its script in every frame: those calls must not
// add to the script's heap (with the collector stopped, any allocation
// would show in the count).
TEST_F(ClockScriptTest, DrawingEveryFrameAllocatesNothing)
{
    LoadClock("LoadNumber('" + clockStrip +
              "', 6, 8)\n"
              "function rendermiao() RenderNumber(10, 20, GetMiao()) end\n"
              "function renderfen() RenderNumber(30, 20, GetShi() * 60 + GetFen()) end\n");
    RenderGameClock();  // anything made once, on the first call, is made now
    lua_gc(clockScript, LUA_GCSTOP, 0);
    const auto bytes = [] { return lua_gc(clockScript, LUA_GCCOUNT, 0) * 1024 + lua_gc(clockScript, LUA_GCCOUNTB, 0); };
    const int before = bytes();
    for (int frame = 0; frame < 200; ++frame) {
        SetClock({static_cast<float>(frame / 60), static_cast<float>(frame % 60), frame * 0.3f});
        RenderGameClock();
    }
    EXPECT_EQ(bytes(), before);
    lua_gc(clockScript, LUA_GCRESTART, 0);
    EXPECT_GE(quads.size(), 402u) << "every frame drew both numbers";
    EXPECT_TRUE(logLines.empty());
}

TEST_F(ClockScriptTest, DigitsWithoutALoadedStripDrawNothing)
{
    const struct {
        const char* name;
        std::string load;
    } cases[] = {
        {"never loaded", ""},
        {"picture missing", "LoadNumber('" + dir + "/absent.bmp', 6, 8)\n"},
    };
    for (const auto& c : cases) {
        LoadClock(c.load +
                  "function rendermiao() RenderNumber(10, 20, 7); drawn = 1 end\n"
                  "function renderfen() end\n");
        quads.clear();
        RenderGameClock();
        EXPECT_EQ(ScriptGlobal("drawn"), 1) << c.name;
        EXPECT_TRUE(quads.empty()) << c.name;
    }
}

// A failing drawing function: caught, logged once, the clock is dropped and
// the game goes on.
struct FailureCase {
    std::string name;
    std::string script;   // counts successful drawing calls in `calls`
    std::string failing;  // the function the log names
    int calls;            // successful calls after three frames
};

std::ostream& operator<<(std::ostream& os, const FailureCase& c) { return os << c.name; }

class ClockFailure : public GameScreenFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ClockFailure, IsLoggedOnceAndTheGameGoesOn)
{
    const FailureCase& tc = GetParam();
    if (tc.script == "<none>") {
        LoadGameClock((dir + "/absent.lua").c_str());
    } else if (tc.script[0] == '\x1b') {
        LoadClock(tc.script);  // a precompiled chunk as the whole file
    } else {
        LoadClock("calls = 0\n" + tc.script);
    }
    gamePhase = GamePhase::Idle;
    for (int frame = 0; frame < 3; ++frame) {
        quads.clear();
        EXPECT_NO_THROW(RenderGameScreen());
        // The board is still drawn every frame.
        EXPECT_FALSE(QuadsOf("back").empty()) << "frame " << frame;
        EXPECT_EQ(lua_gettop(clockScript), 0) << "frame " << frame;
    }
    // One line for the drawing that failed (a script that did not load has
    // its own line before it).
    std::vector<std::string> clockLines;
    for (const std::string& line : logLines)
        if (line.rfind("Clock script: ", 0) == 0) clockLines.push_back(line);
    ASSERT_EQ(clockLines.size(), 1u);
    EXPECT_NE(clockLines[0].find(tc.failing), std::string::npos) << clockLines[0];
    EXPECT_LE(logLines.size(), 2u);
    if (tc.calls >= 0) {
        EXPECT_EQ(ScriptGlobal("calls"), tc.calls);
    }
    // The clock keeps counting; only its drawing is gone.
    clockSeconds = 1;
    Hear(UpdateGameScreen(0.5f));
    EXPECT_FLOAT_EQ(clockSeconds, 1.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Clock, ClockFailure,
    ::testing::Values(
        FailureCase{"NoScript", "<none>", "rendermiao", -1},
        FailureCase{"SecondsFunctionMissing", "function renderfen() calls = calls + 1 end\n", "rendermiao", 0},
        FailureCase{"SecondsFunctionRaises",
                    "function rendermiao() error('broken seconds') end\n"
                    "function renderfen() calls = calls + 1 end\n",
                    "broken seconds", 0},
        FailureCase{"MinutesFunctionRaises",
                    "function rendermiao() calls = calls + 1 end\n"
                    "function renderfen() error('broken minutes') end\n",
                    "renderfen", 1},
        FailureCase{"WrongArgumentsToRenderNumber",
                    "function rendermiao() RenderNumber(1, 2) end\n"
                    "function renderfen() calls = calls + 1 end\n",
                    "rendermiao", 0},
        FailureCase{"ScriptDoesNotCompile", "function rendermiao(\n", "rendermiao", -1},
        // Used to freeze the game for good.
        FailureCase{"SecondsFunctionNeverEnds",
                    "function rendermiao() while true do end end\n"
                    "function renderfen() calls = calls + 1 end\n",
                    "ran too long", 0},
        // Used to end the game: the lookup ran the metamethod unprotected.
        FailureCase{"GlobalsWithAFailingLookup",
                    "function renderfen() end\n"
                    "setmetatable(_G, {__index = function() error('lookup') end})\n",
                    "no function 'rendermiao'", 0},
        // Refused: Lua does not check precompiled chunks.
        FailureCase{"PrecompiledScript", PrecompiledChunk("function rendermiao() end function renderfen() end"),
                    "no function 'rendermiao'", -1}),
    [](const auto& info) { return info.param.name; });

TEST_F(ClockScriptTest, LoadingTheScriptAgainBringsTheClockBack)
{
    LoadClock("function rendermiao() error('x') end\nfunction renderfen() end\n");
    RenderGameClock();
    ASSERT_EQ(logLines.size(), 1u);
    LoadClock("function rendermiao() calls = (calls or 0) + 1 end\nfunction renderfen() end\n");
    RenderGameClock();
    RenderGameClock();
    EXPECT_EQ(ScriptGlobal("calls"), 2);
    EXPECT_EQ(logLines.size(), 1u);
}

}  // namespace

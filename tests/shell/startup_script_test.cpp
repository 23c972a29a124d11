#include "shell/startup_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

#include "support/fake_engine.h"
#include "support/lua_chunks.h"
#include "toolkit/app.h"

namespace {

class StartupScriptTest : public ::testing::Test {
protected:
    void SetUp() override { hge = &engine_; }
    void TearDown() override
    {
        hge = nullptr;
        std::remove(path_.c_str());
    }

    void Run(const std::string& script)
    {
        std::ofstream(path_) << script;
        RunStartupScript(path_.c_str());
    }

    FakeEngine engine_;
    // ctest runs tests as parallel processes: one file per process.
    std::string path_ = ::testing::TempDir() + "startup_script_test." + std::to_string(getpid()) + ".lua";
};

TEST_F(StartupScriptTest, SetsWindowStatesFromTheScript)
{
    Run("setAppSize(800, 600)\n"
        "setAppFps(60)\n"
        "setAppTitle('Tavorine')\n"
        "setAppLog('tavorine.log')\n");
    EXPECT_EQ(engine_.intStates[HGE_SCREENWIDTH], 800);
    EXPECT_EQ(engine_.intStates[HGE_SCREENHEIGHT], 600);
    EXPECT_EQ(engine_.intStates[HGE_FPS], 60);
    EXPECT_EQ(engine_.stringStates[HGE_TITLE], "Tavorine");
    EXPECT_EQ(engine_.stringStates[HGE_LOGFILE], "tavorine.log");
}

// Lua does not check precompiled chunks, and a damaged one crashes it: only
// source text is run. A script that never ends is stopped; what it set
// before stays.
TEST_F(StartupScriptTest, PrecompiledOrEndlessScriptsDoNotHoldTheStart)
{
    Run(PrecompiledChunk("setAppFps(30)"));
    EXPECT_EQ(engine_.intStates.count(HGE_FPS), 0u);
    Run("setAppFps(45)\nwhile true do end\nsetAppFps(90)\n");
    EXPECT_EQ(engine_.intStates[HGE_FPS], 45);
}

TEST_F(StartupScriptTest, ALaterCallWins)
{
    Run("setAppSize(640, 480)\nsetAppSize(1024, 768)\nsetAppTitle('a')\nsetAppTitle('b')\n");
    EXPECT_EQ(engine_.intStates[HGE_SCREENWIDTH], 1024);
    EXPECT_EQ(engine_.intStates[HGE_SCREENHEIGHT], 768);
    EXPECT_EQ(engine_.stringStates[HGE_TITLE], "b");
}

TEST_F(StartupScriptTest, NumbersAreTruncatedToIntegers)
{
    Run("setAppFps(59.9)\n");
    EXPECT_EQ(engine_.intStates[HGE_FPS], 59);
}

// A wrong call ends the script; what ran before it stays in effect.
struct WrongCall {
    const char* call;
};

void PrintTo(const WrongCall& c, std::ostream* os) { *os << c.call; }

class StartupScriptWrongCallTest : public StartupScriptTest, public ::testing::WithParamInterface<WrongCall> {};

TEST_P(StartupScriptWrongCallTest, EndsTheScriptKeepingEarlierSettings)
{
    Run(std::string("setAppFps(30)\n") + GetParam().call + "\nsetAppFps(90)\nsetAppTitle('after')\n");
    EXPECT_EQ(engine_.intStates[HGE_FPS], 30);
    EXPECT_EQ(engine_.stringStates.count(HGE_TITLE), 0u);
}

INSTANTIATE_TEST_SUITE_P(Calls, StartupScriptWrongCallTest,
                         ::testing::Values(WrongCall{"setAppTitle(12)"}, WrongCall{"setAppSize('800', 600)"},
                                           WrongCall{"setAppSize(800)"}, WrongCall{"setAppFps(1, 2)"},
                                           WrongCall{"setAppLog({})"}, WrongCall{"undefinedFunction()"}));

TEST_F(StartupScriptTest, NilTitleReachesTheEngineAsNull)
{
    Run("setAppTitle(nil)\n");
    ASSERT_EQ(engine_.nullStrings.size(), 1u);
    EXPECT_EQ(engine_.nullStrings[0], HGE_TITLE);
}

TEST_F(StartupScriptTest, OnlyTheBaseLibraryIsOpen)
{
    // string, math, io and os are absent, so the first line fails and the
    // title is never set; the base library's tostring works.
    Run("setAppTitle(tostring(1))\nsetAppLog(string.format('%d', 1))\nsetAppFps(5)\n");
    EXPECT_EQ(engine_.stringStates[HGE_TITLE], "1");
    EXPECT_EQ(engine_.stringStates.count(HGE_LOGFILE), 0u);
    EXPECT_EQ(engine_.intStates.count(HGE_FPS), 0u);
}

TEST_F(StartupScriptTest, MissingOrMalformedScriptChangesNothing)
{
    RunStartupScript("/nonexistent/hge.luac");
    Run("setAppFps(30\n");  // syntax error: nothing of it runs
    EXPECT_TRUE(engine_.intStates.empty());
    EXPECT_TRUE(engine_.stringStates.empty());
}

}  // namespace

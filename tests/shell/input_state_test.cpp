/*
 * Drives the global inputState through single frames fed by a fake engine and checks the press and
 * release edges, the mouse delta and the key snapshots. The fixture puts the fake engine behind
 * the global hge pointer, and Frame sets the engine's button and mouse before inputState.update()
 * reads them, so an expectation compares the latest update with the one before it. Because
 * inputState outlives a test, it is saved, zeroed and put back around each one.
 */
#include "toolkit/input_state.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/fake_engine.h"
#include "toolkit/app.h"

namespace {

class InputStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = inputState;
        // Gives each test the same previous frame, with no key down and the mouse at 0. InputState
        // has to stay trivially copyable for this memset to be valid.
        std::memset(&inputState, 0, sizeof inputState);
        hge = &engine_;
    }
    void TearDown() override
    {
        inputState = saved_;
        hge = nullptr;
    }

    // One frame with the left button in the given state.
    void Frame(bool leftDown, float x = 0.0f, float y = 0.0f)
    {
        engine_.keyState[HGEK_LBUTTON] = leftDown;
        engine_.mouseX = x;
        engine_.mouseY = y;
        inputState.update();
    }

    FakeEngine engine_;
    InputState saved_{};
};

TEST_F(InputStateTest, HoldingTheButtonGivesOnePressEdgeThenNoneUntilTheRelease)
{
    Frame(true);
    EXPECT_TRUE(inputState.pressed(HGEK_LBUTTON));
    EXPECT_FALSE(inputState.released(HGEK_LBUTTON));
    for (int i = 0; i < 5; ++i) {
        Frame(true);
        EXPECT_FALSE(inputState.pressed(HGEK_LBUTTON)) << "held frame " << i;
        EXPECT_FALSE(inputState.released(HGEK_LBUTTON)) << "held frame " << i;
    }
    Frame(false);
    EXPECT_TRUE(inputState.released(HGEK_LBUTTON));
    EXPECT_FALSE(inputState.pressed(HGEK_LBUTTON));
    Frame(false);
    EXPECT_FALSE(inputState.released(HGEK_LBUTTON));
}

TEST_F(InputStateTest, AClickBetweenTwoFramesIsNotSeen)
{
    Frame(false);
    // Down and up again before the next snapshot: the engine reports up.
    engine_.keyState[HGEK_LBUTTON] = true;
    // No update() runs between the two writes, so the press never enters a snapshot and cannot
    // make an edge.
    engine_.keyState[HGEK_LBUTTON] = false;
    Frame(false);
    EXPECT_FALSE(inputState.pressed(HGEK_LBUTTON));
    EXPECT_FALSE(inputState.released(HGEK_LBUTTON));
}

TEST_F(InputStateTest, MouseDeltaIsTheChangeOfXSinceThePreviousFrame)
{
    // The first refresh measures from the zeroed start, so it reports x itself.
    Frame(true, 120.0f, 40.0f);
    EXPECT_FLOAT_EQ(inputState.mouseDX, 120.0f);
    Frame(true, 131.5f, 90.0f);
    EXPECT_FLOAT_EQ(inputState.mouseDX, 11.5f);
    EXPECT_FLOAT_EQ(inputState.mouseX, 131.5f);
    EXPECT_FLOAT_EQ(inputState.mouseY, 90.0f);
    Frame(true, 100.0f, 90.0f);
    EXPECT_FLOAT_EQ(inputState.mouseDX, -31.5f);
    Frame(true, 100.0f, 10.0f);
    EXPECT_FLOAT_EQ(inputState.mouseDX, 0.0f) << "vertical movement only";
}

TEST_F(InputStateTest, EveryKeyCodeIsRefreshed)
{
    // 0 and 255 are the ends of a one-byte key range: a refresh loop that started at 1 or stopped
    // at 254 would fail here.
    engine_.keyState[255] = true;
    engine_.keyState[0] = true;
    inputState.update();
    EXPECT_TRUE(inputState.keys[255]);
    EXPECT_TRUE(inputState.keys[0]);
    EXPECT_TRUE(inputState.pressed(255));
    engine_.keyState[255] = false;
    inputState.update();
    // The second update moved the earlier snapshot into prevKeys; down there and up in the new one
    // is what makes a release.
    EXPECT_TRUE(inputState.prevKeys[255]);
    EXPECT_TRUE(inputState.released(255));
}

}  // namespace

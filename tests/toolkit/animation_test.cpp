#include <vector>

#include <gtest/gtest.h>

#include "toolkit/animation.h"
#include "toolkit/toolkit_fixture.h"

namespace {

class AnimationTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        strip = makeTexture(128, 64);
        ASSERT_EQ(engine->Texture_GetWidth(strip, true), 128);
        ASSERT_EQ(engine->Texture_GetWidth(strip, false), 128);
        ASSERT_EQ(engine->Texture_GetHeight(strip, false), 64);
    }

    // Top-left corner of the shown frame, in texture pixels, whatever the mirroring.
    static std::pair<float, float> FrameOrigin(const Sprite& s)
    {
        float x = 1e9f, y = 1e9f;
        for (const hgeVertex& v : s.getQuad().v) {
            x = std::min(x, v.tx * 128);
            y = std::min(y, v.ty * 64);
        }
        return {x, y};
    }

    HTEXTURE strip = 0;
};

}  // namespace

TEST_F(AnimationTest, StartsStoppedOnFirstFrameLoopingForwards)
{
    Animation a(strip, 4, 10, 0, 0, 32, 16);
    EXPECT_FALSE(a.isPlaying());
    EXPECT_EQ(a.getFrame(), 0);
    EXPECT_EQ(a.getFrames(), 4);
    EXPECT_EQ(a.getMode(), AnimLoop);
    EXPECT_FLOAT_EQ(a.getSpeed(), 0.1f);
    a.update(1.0f);  // not playing: nothing moves
    EXPECT_EQ(a.getFrame(), 0);
}

TEST_F(AnimationTest, EightModesShowFramesInOrderAndStopWhereTheyShould)
{
    struct Case {
        int mode;
        int first;
        // Frame after each further update of one frame time; -1 marks "stopped
        // here" (the frame stays at the previous entry).
        std::vector<int> frames;
    } cases[] = {
        {0, 0, {1, 2, 3, -1}},
        {AnimReverse, 3, {2, 1, 0, -1}},
        {AnimPingPong, 0, {1, 2, 3, 2, 1, 0, -1}},
        {AnimReverse | AnimPingPong, 3, {2, 1, 0, 1, 2, 3, -1}},
        {AnimLoop, 0, {1, 2, 3, 0, 1, 2, 3, 0}},
        {AnimLoop | AnimReverse, 3, {2, 1, 0, 3, 2, 1, 0, 3}},
        {AnimLoop | AnimPingPong, 0, {1, 2, 3, 2, 1, 0, 1, 2, 3, 2}},
        {AnimLoop | AnimReverse | AnimPingPong, 3, {2, 1, 0, 1, 2, 3, 2, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        Animation a(strip, 4, 4, 0, 0, 32, 16);  // a frame lasts 0.25 s exactly
        a.setMode(c.mode);
        EXPECT_EQ(a.getFrame(), c.first);
        EXPECT_FALSE(a.isPlaying());
        a.play();
        EXPECT_TRUE(a.isPlaying());
        EXPECT_EQ(a.getFrame(), c.first);
        a.update(0.25f);  // only starts the clock
        EXPECT_EQ(a.getFrame(), c.first);

        int shown = c.first;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            a.update(0.25f);
            if (c.frames[i] < 0) {
                EXPECT_FALSE(a.isPlaying()) << "step " << i;
                EXPECT_EQ(a.getFrame(), shown) << "step " << i;
                a.update(0.25f);  // a stopped animation stays put
                EXPECT_EQ(a.getFrame(), shown);
                break;
            }
            EXPECT_TRUE(a.isPlaying()) << "step " << i;
            EXPECT_EQ(a.getFrame(), c.frames[i]) << "step " << i;
            EXPECT_FLOAT_EQ(FrameOrigin(a).first, 32.0f * c.frames[i]) << "step " << i;
            shown = c.frames[i];
        }
        // The table ends with a stop exactly for the modes without AnimLoop.
        EXPECT_EQ(c.frames.back() < 0, (c.mode & AnimLoop) == 0);
    }
}

TEST_F(AnimationTest, OneLongUpdateRunsThroughSeveralFramesAndTheEndRule)
{
    Animation a(strip, 4, 4, 0, 0, 32, 16);
    a.setMode(AnimPingPong);
    a.play();
    a.update(0);
    a.update(1.25f);  // five frame times: 1 2 3 2 1
    EXPECT_EQ(a.getFrame(), 1);
    EXPECT_TRUE(a.isPlaying());
    a.update(10.0f);  // runs out at frame 0 and stops there
    EXPECT_EQ(a.getFrame(), 0);
    EXPECT_FALSE(a.isPlaying());
}

TEST_F(AnimationTest, FramesWrapToRowsAtTheImageWidth)
{
    // Strips 32 wide and 16 high starting at x 64: two frames fit on the
    // first row, later frames fill whole rows from the left edge.
    struct Case {
        int frames;
        int frame;
        float x, y;
    } cases[] = {
        {4, 0, 64, 0},   {4, 1, 96, 0},   {4, 2, 0, 16},  {4, 3, 32, 16},
        {10, 4, 64, 16}, {10, 5, 96, 16}, {10, 6, 0, 32}, {10, 9, 96, 32},
    };
    for (const Case& c : cases) {
        Animation a(strip, c.frames, 10, 64, 0, 32, 16);
        a.setFrame(c.frame);
        EXPECT_EQ(a.getFrame(), c.frame);
        const auto origin = FrameOrigin(a);
        EXPECT_FLOAT_EQ(origin.first, c.x) << c.frames << " frames, frame " << c.frame;
        EXPECT_FLOAT_EQ(origin.second, c.y) << c.frames << " frames, frame " << c.frame;
        // The source position and size of frame 0 stay as they were.
        EXPECT_FLOAT_EQ(a.getSourceX(), 64);
        EXPECT_FLOAT_EQ(a.getWidth(), 32);
    }
}

TEST_F(AnimationTest, SetFrameWrapsOutOfRangeNumbers)
{
    Animation a(strip, 4, 10, 0, 0, 32, 16);
    const int cases[][2] = {{4, 0}, {-1, 3}, {9, 1}, {-6, 2}, {2, 2}};
    for (const auto& c : cases) {
        a.setFrame(c[0]);
        EXPECT_EQ(a.getFrame(), c[1]) << "setFrame(" << c[0] << ")";
        EXPECT_FLOAT_EQ(FrameOrigin(a).first, 32.0f * c[1]);
    }
    EXPECT_FALSE(a.isPlaying());  // showing a frame does not start anything
}

TEST_F(AnimationTest, FirstUpdateAfterPlayOnlyStartsTheClock)
{
    Animation a(strip, 8, 10, 0, 0, 16, 16);
    a.play();
    a.update(0.35f);
    EXPECT_EQ(a.getFrame(), 0);
    a.update(0.35f);
    EXPECT_EQ(a.getFrame(), 3);
    // About 0.05 s is kept: 0.04 more is not enough for a frame, 0.02 after it is.
    a.update(0.04f);
    EXPECT_EQ(a.getFrame(), 3);
    a.update(0.02f);
    EXPECT_EQ(a.getFrame(), 4);

    // play() restarts from the first frame with a fresh clock.
    a.play();
    EXPECT_EQ(a.getFrame(), 0);
    a.update(0.35f);
    EXPECT_EQ(a.getFrame(), 0);
}

TEST_F(AnimationTest, SetModeShowsFirstFrameWithoutTouchingPlayOrClock)
{
    Animation a(strip, 4, 4, 0, 0, 32, 16);
    a.play();
    a.update(0);
    a.update(0.125f);  // half a frame
    a.setMode(AnimLoop | AnimReverse);
    EXPECT_TRUE(a.isPlaying());
    EXPECT_EQ(a.getFrame(), 3);
    a.update(0.125f);  // the half frame already counted
    EXPECT_EQ(a.getFrame(), 2);

    Animation stopped(strip, 4, 4, 0, 0, 32, 16);
    stopped.setMode(AnimReverse);
    EXPECT_FALSE(stopped.isPlaying());
    EXPECT_EQ(stopped.getFrame(), 3);
}

TEST_F(AnimationTest, MirroringSurvivesFrameChanges)
{
    Animation a(strip, 4, 4, 64, 0, 32, 16);
    a.setFlip(true, false);
    a.play();
    a.update(0);
    const float rows[4][2] = {{64, 0}, {96, 0}, {0, 16}, {32, 16}};
    for (int step = 0; step < 6; ++step) {
        const int f = a.getFrame();
        const hgeQuad& q = a.getQuad();
        // Mirrored: the left corners show the frame's right edge.
        EXPECT_FLOAT_EQ(q.v[0].tx * 128, rows[f][0] + 32) << "frame " << f;
        EXPECT_FLOAT_EQ(q.v[1].tx * 128, rows[f][0]) << "frame " << f;
        EXPECT_FLOAT_EQ(q.v[0].ty * 64, rows[f][1]) << "frame " << f;
        EXPECT_FLOAT_EQ(q.v[3].ty * 64, rows[f][1] + 16) << "frame " << f;
        EXPECT_TRUE(a.getFlipX());
        a.update(0.25f);
    }
    a.setFlip(false, true);
    a.setFrame(1);
    EXPECT_FLOAT_EQ(a.getQuad().v[0].tx * 128, 96);
    EXPECT_FLOAT_EQ(a.getQuad().v[0].ty * 64, 16);  // bottom edge on top
    EXPECT_FLOAT_EQ(a.getQuad().v[3].ty * 64, 0);
}

TEST_F(AnimationTest, CopiesGoOnFromTheSameStateButRunIndependently)
{
    Animation original(strip, 4, 4, 0, 0, 32, 16);
    original.hotX = 5;
    original.play();
    original.update(0);
    original.update(0.25f + 0.125f);  // frame 1 and half a frame
    ASSERT_EQ(original.getFrame(), 1);

    const int refs = hgetest::ReferenceCount();
    Animation copy(original);
    EXPECT_EQ(hgetest::ReferenceCount(), refs + 1);
    EXPECT_EQ(copy.getFrame(), 1);
    EXPECT_TRUE(copy.isPlaying());
    EXPECT_FLOAT_EQ(copy.hotX, 5);

    copy.update(0.125f);  // the copy kept the half frame
    EXPECT_EQ(copy.getFrame(), 2);
    EXPECT_EQ(original.getFrame(), 1);
    original.update(0.5f);
    EXPECT_EQ(original.getFrame(), 3);
    EXPECT_EQ(copy.getFrame(), 2);
    EXPECT_FLOAT_EQ(FrameOrigin(copy).first, 64);
}

TEST_F(AnimationTest, DegenerateStripsNeitherCrashNorHang)
{
    // No frames, a zero-sized frame, no frame rate, an image narrower than a
    // frame: each still shows a frame and keeps within its range.
    Animation none(strip, 0, 10, 0, 0, 32, 16);
    EXPECT_EQ(none.getFrames(), 1);
    none.setFrame(5);
    EXPECT_EQ(none.getFrame(), 0);
    none.play();
    none.update(0);
    none.update(1);
    EXPECT_EQ(none.getFrame(), 0);

    Animation flat(strip, 4, 10, 0, 0, 0.2f, 0);
    for (int n = 0; n < 8; ++n) flat.setFrame(n);
    EXPECT_EQ(flat.getFrame(), 3);

    Animation frozen(strip, 4, 0, 0, 0, 32, 16);
    frozen.play();
    frozen.update(0);
    frozen.update(100);
    EXPECT_EQ(frozen.getFrame(), 0);
    EXPECT_TRUE(frozen.isPlaying());

    Animation wide(strip, 3, 10, 0, 0, 200, 16);
    wide.setFrame(2);
    EXPECT_EQ(wide.getFrame(), 2);

    Animation fast(strip, 4, 1000, 0, 0, 32, 16);
    fast.play();
    fast.update(0);
    fast.update(1e9f);  // too large to count down in steps: must still return
    EXPECT_TRUE(fast.isPlaying());
}

#include <string>
#include <vector>

#include "screens/button.h"
#include "screens_fixture.h"

namespace {

// The button under test: 40 by 20 at (100, 50), so right is 140 and
// bottom is 70.
constexpr float kX = 100, kY = 50, kW = 40, kH = 20;

struct Step {
    char action;  // 'p' press, 'r' release, 'h' hover
    float x, y;
};

struct Case {
    const char* name;
    int frames;
    std::vector<Step> steps;
    int clicks;         // release results that were true
    ButtonState state;  // afterwards
    int frameDrawn;     // by render() afterwards
};

const Step kPressIn{'p', 110, 60};
const Step kReleaseIn{'r', 110, 60};
const Step kHoverIn{'h', 120, 55};
const Step kPressOut{'p', 20, 20};
const Step kReleaseOut{'r', 300, 60};
const Step kHoverOut{'h', 300, 60};

const Case kCases[] = {
    {"ClickInside", 3, {kPressIn, kReleaseIn}, 1, ButtonState::Hover, 1},
    {"DragOutReleaseOutside", 3, {kPressIn, kHoverOut, kReleaseOut}, 0, ButtonState::Normal, 0},
    {"PressOutsideReleaseInside", 3, {kPressOut, kHoverIn, kReleaseIn}, 0, ButtonState::Hover, 1},
    {"DragOutAndBack", 3, {kPressIn, kHoverOut, kHoverIn, kReleaseIn}, 1, ButtonState::Hover, 1},
    {"HeldWhileOutsideStillLooksPressed", 3, {kPressIn, kHoverOut}, 0, ButtonState::Pressed, 2},
    {"RightBottomCornerIsInside", 3, {{'p', 140, 70}, {'r', 140, 70}}, 1, ButtonState::Hover, 1},
    {"TopLeftCornerIsInside", 3, {{'p', 100, 50}, {'r', 100, 50}}, 1, ButtonState::Hover, 1},
    {"JustPastRightIsOutside", 3, {{'p', 140.01f, 60}, {'r', 140.01f, 60}}, 0, ButtonState::Normal, 0},
    {"JustPastBottomIsOutside", 3, {{'h', 120, 70.01f}}, 0, ButtonState::Normal, 0},
    {"TwoFramePressedShowsNormal", 2, {kPressIn}, 0, ButtonState::Pressed, 0},
    {"TwoFrameHover", 2, {kHoverIn}, 0, ButtonState::Hover, 1},
    {"OneFrameHover", 1, {kHoverIn}, 0, ButtonState::Hover, 0},
    {"FourFramePressed", 4, {kPressIn}, 0, ButtonState::Pressed, 2},
    {"HoverThenLeave", 3, {kHoverIn, kHoverOut}, 0, ButtonState::Normal, 0},
    // A second release without a new press is no click.
    {"OneClickPerPress", 3, {kPressIn, kReleaseIn, kReleaseIn}, 1, ButtonState::Hover, 1},
    // A press outside disarms a button that missed its release.
    {"PressOutsideDisarms", 3, {kPressIn, kPressOut, kReleaseIn}, 0, ButtonState::Hover, 1},
};

class ButtonCases : public ScreensTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ButtonCases, StateClicksAndFrame)
{
    const Case& c = GetParam();
    Animation* strip = MakeStrip(4, kW, kH);
    Button button;
    button.load(strip, c.frames, kX, kY);
    ASSERT_FLOAT_EQ(button.right, kX + kW);
    ASSERT_FLOAT_EQ(button.bottom, kY + kH);

    int clicks = 0;
    for (const Step& s : c.steps) {
        if (s.action == 'p') button.press(s.x, s.y);
        if (s.action == 'r') clicks += button.release(s.x, s.y);
        if (s.action == 'h') button.hover(s.x, s.y);
    }
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(button.state, c.state);

    quads.clear();
    button.render();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(FrameOf(quads[0], kW), c.frameDrawn);
    EXPECT_FLOAT_EQ(quads[0].v[0].x, kX);
    EXPECT_FLOAT_EQ(quads[0].v[0].y, kY);
}

INSTANTIATE_TEST_SUITE_P(Mouse, ButtonCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreensTest, ButtonPressReportsInsideAndHoverReportsInside)
{
    Button button;
    button.load(MakeStrip(3, kW, kH), 3, kX, kY);
    EXPECT_TRUE(button.press(120, 60));
    EXPECT_FALSE(button.press(20, 60));
    EXPECT_TRUE(button.hover(120, 60));
    EXPECT_FALSE(button.hover(20, 60));
}

TEST_F(ScreensTest, EveryPressInsideRestartsTheButtonSoundOnce)
{
    Button button;
    button.load(MakeStrip(3, kW, kH), 3, kX, kY);
    for (int i = 0; i < 3; ++i) {
        button.press(110, 60);
        button.release(110, 60);
    }
    button.press(10, 10);  // outside: silent
    button.release(10, 10);
    const std::vector<std::string> once = {"repeat0", "pos0", "play"};
    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i) expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(buttonStream->events, expected);
    EXPECT_TRUE(menuMusicStream->events.empty());
}

// A button whose loader never ran, or whose picture name was missing, takes
// no part in anything.
TEST_F(ScreensTest, ButtonWithoutPictureIsSkipped)
{
    Button never;
    Button missing;
    missing.load(nullptr, 3, 0, 0);
    for (Button* b : {&never, &missing}) {
        EXPECT_TRUE(b->empty());
        EXPECT_FALSE(b->press(0, 0));
        EXPECT_EQ(b->state, ButtonState::Normal);
        EXPECT_FALSE(b->release(0, 0));
        EXPECT_FALSE(b->hover(0, 0));
        b->render();
    }
    EXPECT_TRUE(quads.empty());
    EXPECT_TRUE(buttonStream->events.empty());
}

// A later load replaces the picture and the place; a load of a missing name
// empties the button.
TEST_F(ScreensTest, ButtonLoadedAgainTakesTheLaterPictureAndPlace)
{
    Button button;
    button.load(MakeStrip(3, kW, kH), 3, kX, kY);
    Animation* wide = MakeStrip(3, 60, 30);
    button.load(wide, 3, 10, 20);
    EXPECT_FLOAT_EQ(button.right, 70);
    EXPECT_FLOAT_EQ(button.bottom, 50);
    EXPECT_FALSE(button.press(110, 60));
    EXPECT_TRUE(button.press(15, 25));
    button.render();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].tex, wide->getTexture());
    EXPECT_FLOAT_EQ(quads[0].v[0].x, 10);

    button.load(nullptr, 3, 10, 20);
    EXPECT_TRUE(button.empty());
    EXPECT_FALSE(button.press(15, 25));
}

// The button draws its own copy: the shared picture's frame is left alone
// and several buttons on one picture show their own states.
TEST_F(ScreensTest, ButtonsSharingAPictureKeepTheirOwnFrames)
{
    Animation* strip = MakeStrip(3, kW, kH);
    Button a, b;
    a.load(strip, 3, 0, 0);
    b.load(strip, 3, 100, 0);
    a.press(10, 10);
    b.hover(110, 10);
    a.render();
    b.render();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(FrameOf(quads[0], kW), 2);
    EXPECT_EQ(FrameOf(quads[1], kW), 1);
    EXPECT_EQ(strip->getFrame(), 0);
}

// With a frame count outside 1..4 the state picks no frame; the copy keeps
// the one it was made with.
TEST_F(ScreensTest, ButtonWithUnknownFrameCountKeepsItsFrame)
{
    Animation* strip = MakeStrip(4, kW, kH);
    strip->setFrame(3);
    for (int frames : {0, 5}) {
        Button button;
        button.load(strip, frames, kX, kY);
        button.press(110, 60);
        quads.clear();
        button.render();
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_EQ(FrameOf(quads[0], kW), 3) << frames;
    }
}

}  // namespace

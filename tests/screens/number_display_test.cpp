/*
 * Checks what NumberDisplay puts on screen by reading back the quads it sends to the engine. Draw
 * renders one value and turns each recorded quad into a digit frame and a corner position, which
 * the tests compare with the expected digits and spacing. The width given to Draw has to be the
 * strip's own frame width, since the frame number is worked out from it.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "screens_fixture.h"
#include "toolkit/number_display.h"

namespace {

struct Drawn {
    int frame;
    float x, y;
};

class NumberDisplayTest : public ScreensTest {
protected:
    std::vector<Drawn> Draw(NumberDisplay& display, int32_t value, int32_t x, int32_t y, float digitWidth)
    {
        // The quad observer only appends, so without this the digits of an earlier render would be
        // counted again.
        quads.clear();
        display.render(value, x, y);
        std::vector<Drawn> out;
        for (const hgeQuad& q : quads) out.push_back({FrameOf(q, digitWidth), q.v[0].x, q.v[0].y});
        return out;
    }
};

struct ValueCase {
    int32_t value;
    std::vector<int> frames;
};

TEST_F(NumberDisplayTest, DigitsMostSignificantFirstOneAdvanceApart)
{
    NumberDisplay display;
    display.make(MakeStrip(10, 12, 16));
    ASSERT_EQ(display.getAdvance(), 12);
    // Zero still takes one digit, 1205 keeps its inner zero, and 2147483647 is the largest
    // int32_t, ten digits long.
    const ValueCase cases[] = {
        {0, {0}}, {7, {7}}, {10, {1, 0}}, {1205, {1, 2, 0, 5}}, {2147483647, {2, 1, 4, 7, 4, 8, 3, 6, 4, 7}},
    };
    for (const ValueCase& c : cases) {
        std::vector<Drawn> drawn = Draw(display, c.value, 30, 40, 12);
        ASSERT_EQ(drawn.size(), c.frames.size()) << c.value;
        for (size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(drawn[i].frame, c.frames[i]) << c.value << " digit " << i;
            EXPECT_FLOAT_EQ(drawn[i].x, 30 + 12 * static_cast<float>(i)) << c.value << " digit " << i;
            EXPECT_FLOAT_EQ(drawn[i].y, 40) << c.value;
        }
    }
}

TEST_F(NumberDisplayTest, FractionalDigitWidthAdvancesWholePixels)
{
    NumberDisplay display;
    // 18.7 is cut to 18, not rounded to 19, so 345 drawn at x = 5 has its digits at 5, 23 and 41.
    display.make(MakeStrip(10, 18.7f, 20));
    EXPECT_EQ(display.getAdvance(), 18);
    std::vector<Drawn> drawn = Draw(display, 345, 5, 0, 18.7f);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_FLOAT_EQ(drawn[0].x, 5);
    EXPECT_FLOAT_EQ(drawn[1].x, 23);
    EXPECT_FLOAT_EQ(drawn[2].x, 41);
}

TEST_F(NumberDisplayTest, DrawsNothingUntilMade)
{
    NumberDisplay display;
    // The width 1 is only a filler: with no quads recorded, nothing is divided by it.
    EXPECT_TRUE(Draw(display, 123, 0, 0, 1).empty());
    display.make(nullptr);
    EXPECT_TRUE(Draw(display, 0, 0, 0, 1).empty());
}

// Each display draws from its own copy: the shared digits keep their frame,
// and a later make replaces the picture and the advance.
TEST_F(NumberDisplayTest, OwnCopyAndRemake)
{
    Animation* small = MakeStrip(10, 8, 8);
    Animation* large = MakeStrip(10, 20, 24);
    NumberDisplay display;
    display.make(small);
    // Drawing a 9 needs the last frame, so a display that shared the strip would leave it off
    // frame 0.
    Draw(display, 9, 0, 0, 8);
    EXPECT_EQ(small->getFrame(), 0);
    display.make(large);
    EXPECT_EQ(display.getAdvance(), 20);
    std::vector<Drawn> drawn = Draw(display, 42, 0, 0, 20);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(quads[0].tex, large->getTexture());
    EXPECT_FLOAT_EQ(drawn[1].x, 20);
}

}  // namespace

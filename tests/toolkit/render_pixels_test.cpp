// Draws through the real renderer (headless) and reads the frame back.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "toolkit/sprite.h"
#include "toolkit/toolkit_fixture.h"

namespace {

// Side of the square screen and of the frame read back, so pixel (x, y) sits at index y * kSize +
// x.
constexpr int kSize = 200;
constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr DWORD kRed = 0xFFFF0000;

class RenderPixelsTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // These states go in before System_Initiate, which creates the window from them.
        engine->System_SetState(HGE_WINDOWED, true);
        engine->System_SetState(HGE_SCREENWIDTH, kSize);
        engine->System_SetState(HGE_SCREENHEIGHT, kSize);
        ASSERT_TRUE(engine->System_Initiate()) << engine->System_GetErrorMessage();
    }
    void TearDown() override
    {
        engine->System_Shutdown();
        EngineTest::TearDown();
    }

    // Draws one frame and returns it as rows of kSize pixels.
    template <typename Draw>
    std::vector<uint32_t> frame(Draw draw)
    {
        EXPECT_TRUE(engine->Gfx_BeginScene());
        engine->Gfx_Clear(kWhite);
        draw();
        std::vector<uint32_t> pixels = hgetest::ReadPixels(0, 0, kSize, kSize);
        engine->Gfx_EndScene();
        EXPECT_EQ(pixels.size(), size_t(kSize) * kSize);
        // A short read fails the size check but does not end the test; padding keeps the indexing
        // in ExpectRedBox within the vector.
        pixels.resize(size_t(kSize) * kSize);
        // Alpha is forced to opaque, so the comparison with kRed and kWhite depends on the colour
        // channels alone.
        for (uint32_t& p : pixels) p |= 0xFF000000u;
        return pixels;
    }

    // Every pixel inside [x1, x2) x [y1, y2) red, every other one white.
    static void ExpectRedBox(const std::vector<uint32_t>& pixels, int x1, int y1, int x2, int y2)
    {
        int wrong = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const bool inside = x >= x1 && x < x2 && y >= y1 && y < y2;
                const uint32_t want = inside ? kRed : kWhite;
                // Each mismatch is counted, but only the first five are printed, so a wholly wrong
                // frame does not write 40000 failures.
                if (pixels[size_t(y) * kSize + x] != want && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << pixels[size_t(y) * kSize + x]
                                  << ", want " << want;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
};

}  // namespace

TEST_F(RenderPixelsTest, HotspotCentresTheSpriteOnThePoint)
{
    Sprite s(makeTexture(32, 32, kRed), 0, 0, 32, 32);
    s.hotX = 16;
    s.hotY = 16;
    // The left and top edges are 100 - 16 = 84, the right and bottom ones 84 + 32 = 116, not
    // included.
    ExpectRedBox(frame([&] { s.render(100, 100); }), 84, 84, 116, 116);
}

TEST_F(RenderPixelsTest, RenderStretchedFillsTheRectangleWithoutHotspot)
{
    Sprite s(makeTexture(32, 32, kRed), 0, 0, 32, 32);
    s.hotX = 16;
    s.hotY = 16;
    // The arguments are two opposite corners. Were the hotspot applied, the box would start at -6,
    // 4 instead of 10, 20.
    ExpectRedBox(frame([&] { s.renderStretched(10, 20, 50, 80); }), 10, 20, 50, 80);
}

// The resource scripts of the built game folder, read by the game's own
// ResourceManager with the pack attached: every script reads without a log
// line, every name the screens ask for is there, every frame lies on its
// picture and shows something, and the balls, buttons and digits behave as
// the screens need.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "art_fixture.h"
#include "toolkit/resource_manager.h"

namespace {

struct ScriptNames {
    const char* script;
    std::vector<std::string> names;
};

std::vector<std::string> BallNames()
{
    std::vector<std::string> names;
    for (const char* state : {"normal", "hit", "remove", "select"})
        for (int c = 1; c <= 7; ++c) names.push_back(std::string("block_") + state + std::to_string(c));
    return names;
}

// Every name the screens look up, per script. The start menu, the in-game
// menu and the settings screen take their names from their layout scripts;
// the scripts test checks those names against these lists.
const std::vector<ScriptNames>& RequiredNames()
{
    static const std::vector<ScriptNames> all = {
        {"res/block.pak", BallNames()},
        {"res/game-back.pak", {"back", "number"}},
        {"res/start.pak",
         {"start_back", "btn_start", "btn_continue", "btn_set", "btn_help", "btn_more", "btn_exit", "btn_top"}},
        {"res/game-fail.pak", {"fail_title", "fail_win", "fail_lose", "btn_save", "btn_back", "number"}},
        {"res/menu.pak", {"btn_pause", "btn_save", "btn_set", "btn_help", "btn_back"}},
        {"res/set.pak", {"set_back", "knob_effects", "knob_music", "btn_ok", "btn_cancel"}},
        {"res/input.pak", {"input_back", "btn_ok", "btn_cancel"}},
        {"res/top.pak", {"top_back", "btn_ok"}},
    };
    return all;
}

// Buttons of every screen: three frames, normal, hover and pressed.
const std::vector<ScriptNames>& Buttons()
{
    static const std::vector<ScriptNames> all = {
        {"res/start.pak", {"btn_start", "btn_continue", "btn_set", "btn_help", "btn_more", "btn_exit", "btn_top"}},
        {"res/game-fail.pak", {"btn_save", "btn_back"}},
        {"res/menu.pak", {"btn_pause", "btn_save", "btn_set", "btn_help", "btn_back"}},
        {"res/set.pak", {"knob_effects", "knob_music", "btn_ok", "btn_cancel"}},
        {"res/input.pak", {"btn_ok", "btn_cancel"}},
        {"res/top.pak", {"btn_ok"}},
    };
    return all;
}

std::unique_ptr<ResourceManager> Open(const char* script)
{
    return std::make_unique<ResourceManager>(GamePath(script).c_str());
}

int Alpha(DWORD p) { return int(p >> 24); }

// How many pixels of two frames differ noticeably.
size_t Differences(const std::vector<DWORD>& a, const std::vector<DWORD>& b)
{
    size_t n = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        DWORD p = a[i], q = b[i];
        for (int s = 0; s < 32; s += 8)
            if (std::abs(int((p >> s) & 255) - int((q >> s) & 255)) > 24) {
                ++n;
                break;
            }
    }
    return n;
}

class ResourceScripts : public GameFolderTest {};

TEST_F(ResourceScripts, EveryScriptReadsSilentlyAndHoldsEveryName)
{
    for (const ScriptNames& s : RequiredNames()) {
        SCOPED_TRACE(s.script);
        logLines.clear();
        auto rm = Open(s.script);
        for (const std::string& name : s.names) {
            Animation* a = rm->getAnimation(name.c_str());
            ASSERT_NE(a, nullptr) << name;
            HTEXTURE tex = a->getTexture();
            EXPECT_NE(tex, 0u) << name << ": its picture did not load";
            EXPECT_GT(engine->Texture_GetWidth(tex, true), 0) << name;
        }
        EXPECT_TRUE(logLines.empty()) << "first log line: " << (logLines.empty() ? "" : logLines.front());
    }
}

TEST_F(ResourceScripts, EveryFrameLiesOnItsPictureAndShowsSomething)
{
    for (const ScriptNames& s : RequiredNames()) {
        auto rm = Open(s.script);
        for (const ResourceEntry* e = rm->firstEntry(ResAnimation); e; e = e->next) {
            SCOPED_TRACE(std::string(s.script) + " " + e->name);
            Animation* a = rm->getAnimation(e->name);
            ASSERT_NE(a, nullptr);
            HTEXTURE tex = a->getTexture();
            const int iw = engine->Texture_GetWidth(tex, true), ih = engine->Texture_GetHeight(tex, true);
            for (int n = 0; n < a->getFrames(); ++n) {
                PixelRect r = frameRect(*a, n);
                EXPECT_EQ(r.w, int(a->getWidth()));
                EXPECT_EQ(r.h, int(a->getHeight()));
                EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= iw && r.y + r.h <= ih)
                    << "frame " << n << " at " << r.x << "," << r.y << " size " << r.w << "x" << r.h << " runs off a "
                    << iw << "x" << ih << " picture";
                std::vector<DWORD> px = framePixels(*a, n);
                int visible = int(std::count_if(px.begin(), px.end(), [](DWORD p) { return Alpha(p) > 8; }));
                EXPECT_GT(visible, 0) << "frame " << n << " is empty";
            }
        }
    }
}

TEST_F(ResourceScripts, BallsSitOnTheCellCentreAndFitTheCell)
{
    auto rm = Open("res/block.pak");
    for (const std::string& name : BallNames()) {
        SCOPED_TRACE(name);
        Animation* a = rm->getAnimation(name.c_str());
        ASSERT_NE(a, nullptr);
        // Drawn at a cell centre, the frame (which is also the hover area)
        // stays inside that cell, so hovering never lights a neighbour.
        const float cx = 77.5f, cy = 95.0f;  // centre of column 0, row 0
        Box frame{cx - a->hotX, cy - a->hotY, cx - a->hotX + a->getWidth(), cy - a->hotY + a->getHeight()};
        EXPECT_TRUE((Box{55, 73, 100, 117}).contains(frame)) << frame;
        EXPECT_GE(a->getWidth(), 40);
        EXPECT_GE(a->getHeight(), 40);
    }
    // The resting ball's opaque body is centred on the hotspot; hover and
    // removal start from the resting ball, so theirs is too.
    for (const char* state : {"block_normal", "block_hit", "block_remove"})
        for (int c = 1; c <= 7; ++c) {
            SCOPED_TRACE(state + std::to_string(c));
            Animation* a = rm->getAnimation((state + std::to_string(c)).c_str());
            ASSERT_NE(a, nullptr);
            std::vector<DWORD> px = framePixels(*a, 0);
            const int w = int(a->getWidth());
            double sx = 0, sy = 0;
            int n = 0;
            for (size_t i = 0; i < px.size(); ++i)
                if (Alpha(px[i]) >= 250) {
                    sx += int(i) % w + 0.5;
                    sy += int(i) / w + 0.5;
                    ++n;
                }
            ASSERT_GT(n, 700) << "the ball is too small or not opaque";
            EXPECT_NEAR(sx / n, a->hotX, 0.6);
            EXPECT_NEAR(sy / n, a->hotY, 0.6);
        }
}

// The board empties a vanishing ball's cell when its animation stops, so the
// removal must stop on its own after about 0.4 s; hover and selection loop.
TEST_F(ResourceScripts, BallAnimationsRunForTheRightTime)
{
    auto rm = Open("res/block.pak");
    const float dt = 1.0f / 60;
    for (int c = 1; c <= 7; ++c) {
        const std::string colour = std::to_string(c);
        {
            SCOPED_TRACE("block_remove" + colour);
            Animation a = *rm->getAnimation(("block_remove" + colour).c_str());
            EXPECT_FALSE(a.getMode() & AnimLoop);
            a.play();
            a.update(dt);  // starts the clock
            float t = 0;
            while (a.isPlaying() && t < 5) {
                a.update(dt);
                t += dt;
            }
            EXPECT_FALSE(a.isPlaying());
            EXPECT_GE(t, 0.3f);
            EXPECT_LE(t, 0.5f);
        }
        for (const char* state : {"block_hit", "block_select"}) {
            SCOPED_TRACE(state + colour);
            Animation a = *rm->getAnimation((state + colour).c_str());
            EXPECT_GE(a.getFrames(), 4);
            a.play();
            std::set<int> seen;
            for (int i = 0; i < 300; ++i) {
                a.update(dt);
                seen.insert(a.getFrame());
            }
            EXPECT_TRUE(a.isPlaying()) << "stopped although it should loop";
            EXPECT_EQ(int(seen.size()), a.getFrames());
            // Consecutive frames differ: the motion is visible.
            std::vector<DWORD> first = framePixels(a, 0), middle = framePixels(a, a.getFrames() / 2);
            EXPECT_GT(Differences(first, middle), 20u);
        }
    }
}

TEST_F(ResourceScripts, ButtonsHaveDistinctNormalHoverAndPressedFrames)
{
    for (const ScriptNames& s : Buttons()) {
        auto rm = Open(s.script);
        for (const std::string& name : s.names) {
            SCOPED_TRACE(std::string(s.script) + " " + name);
            Animation* a = rm->getAnimation(name.c_str());
            ASSERT_NE(a, nullptr);
            ASSERT_EQ(a->getFrames(), 3);
            std::vector<DWORD> normal = framePixels(*a, 0), hover = framePixels(*a, 1), pressed = framePixels(*a, 2);
            const size_t area = normal.size();
            EXPECT_GT(Differences(normal, hover), area / 50) << "hover looks like normal";
            EXPECT_GT(Differences(normal, pressed), area / 50) << "pressed looks like normal";
            EXPECT_GT(Differences(hover, pressed), area / 50) << "pressed looks like hover";
        }
    }
}

TEST_F(ResourceScripts, DigitStripsShowTenDifferentDigits)
{
    for (const char* script : {"res/game-back.pak", "res/game-fail.pak"}) {
        SCOPED_TRACE(script);
        auto rm = Open(script);
        Animation* a = rm->getAnimation("number");
        ASSERT_NE(a, nullptr);
        ASSERT_EQ(a->getFrames(), 10);
        EXPECT_EQ(a->hotX, 0);
        EXPECT_EQ(a->hotY, 0);
        std::vector<std::vector<DWORD>> digits;
        for (int d = 0; d < 10; ++d) digits.push_back(framePixels(*a, d));
        for (int i = 0; i < 10; ++i)
            for (int j = i + 1; j < 10; ++j)
                EXPECT_GT(Differences(digits[i], digits[j]), 10u) << i << " and " << j << " look alike";
    }
}

}  // namespace

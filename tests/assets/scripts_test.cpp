// The layout scripts of the built game folder, run the way the game runs
// them (Lua source only, through the game's script loader): the base library
// only, the screen's loaders registered through
// luabind with their argument types (a wrong type or count is a Lua error).
// The loaders here only record their calls; the tests then check that every
// loader ran with names the screen's resource script holds, and that the
// pictures land where the screen needs them.
#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <luabind/luabind.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "art_fixture.h"
#include "platform/lua_script.h"
#include "support/test_paths.h"
#include "toolkit/resource_manager.h"

namespace {

struct Call {
    std::string fn;
    std::string name;
    float x = 0, y = 0;
    int frames = 0;
    int args = 0;
};

std::vector<Call> calls;

void Record(const char* fn, const char* name, float x, float y, int frames, int args)
{
    calls.push_back(Call{fn, name ? name : "", x, y, frames, args});
}

#define BUTTON_LOADER(lua) \
    luabind::def(          \
        lua, +[](const char* name, float x, float y, int frames) { Record(lua, name, x, y, frames, 4); })
#define PICTURE_LOADER(lua) \
    luabind::def(           \
        lua, +[](const char* name, float x, float y) { Record(lua, name, x, y, 0, 3); })

// Clock getters answer these; RenderNumber calls are recorded.
int clockH = 0, clockM = 0, clockS = 0;

class LuaScript {
public:
    LuaScript()
    {
        calls.clear();
        L = OpenScriptState();
        luabind::open(L);
    }
    ~LuaScript() { CloseScriptState(L); }
    LuaScript(const LuaScript&) = delete;
    LuaScript& operator=(const LuaScript&) = delete;

    // Loads and runs a script; the error text on failure.
    std::string run(const std::string& relative)
    {
        std::string path = GamePath(relative);
        if (LoadScriptFile(L, path.c_str()) != 0) return "cannot load " + path + ": " + top();
        if (lua_pcall(L, 0, LUA_MULTRET, 0) != 0) return "error in " + path + ": " + top();
        return "";
    }

    // Calls a global function of the script with no arguments.
    std::string call(const char* fn)
    {
        lua_getfield(L, LUA_GLOBALSINDEX, fn);
        if (lua_pcall(L, 0, 0, 0) != 0) return std::string(fn) + ": " + top();
        return "";
    }

    bool number(const char* key, float& out)
    {
        lua_getfield(L, LUA_GLOBALSINDEX, key);
        bool ok = lua_type(L, -1) == LUA_TNUMBER;
        out = float(lua_tonumber(L, -1));
        lua_pop(L, 1);
        return ok;
    }

    bool text(const char* key, std::string& out)
    {
        lua_getfield(L, LUA_GLOBALSINDEX, key);
        bool ok = lua_type(L, -1) == LUA_TSTRING;
        if (ok) out = lua_tostring(L, -1);
        lua_pop(L, 1);
        return ok;
    }

    lua_State* L;

private:
    std::string top()
    {
        const char* s = lua_tostring(L, -1);
        std::string msg = s ? s : "(no message)";
        lua_pop(L, 1);
        return msg;
    }
};

std::vector<Call> CallsOf(const std::string& fn)
{
    std::vector<Call> out;
    for (const Call& c : calls)
        if (c.fn == fn) out.push_back(c);
    return out;
}

const Box kScreen{0, 0, 800, 600};
const Box kBoard{55, 73, 505, 513};

class LayoutScripts : public GameFolderTest {
protected:
    // The area a picture covers when drawn at (x, y) with its top-left there.
    Box boxOf(ResourceManager& rm, const std::string& name, float x, float y)
    {
        Animation* a = rm.getAnimation(name.c_str());
        EXPECT_NE(a, nullptr) << name << " is not in the screen's resource script";
        if (!a) return Box{x, y, x, y};
        return Box{x, y, x + a->getWidth(), y + a->getHeight()};
    }

    // Each loader called exactly once; their boxes by loader name.
    std::map<std::string, Box> loaded(ResourceManager& rm, const std::vector<std::string>& loaders, int frames)
    {
        std::map<std::string, Box> boxes;
        for (const std::string& fn : loaders) {
            std::vector<Call> c = CallsOf(fn);
            EXPECT_EQ(c.size(), 1u) << fn << " should be called once";
            if (c.empty()) continue;
            if (frames) {
                EXPECT_EQ(c[0].frames, frames) << fn;
            }
            boxes[fn] = boxOf(rm, c[0].name, c[0].x, c[0].y);
        }
        return boxes;
    }

    // The brightest pixel of a region of a picture drawn at (px, py), as
    // luminance 0..255; the region must lie on the picture.
    int brightest(ResourceManager& rm, const std::string& name, float px, float py, const Box& region)
    {
        Animation* a = rm.getAnimation(name.c_str());
        if (!a) {
            ADD_FAILURE() << name << " is missing";
            return 255;
        }
        Box picture{px, py, px + a->getWidth(), py + a->getHeight()};
        if (!picture.contains(region)) {
            ADD_FAILURE() << region << " is not on " << name << " " << picture;
            return 255;
        }
        std::vector<DWORD> pixels = framePixels(*a, 0);
        const int w = int(a->getWidth());
        int best = 0;
        for (int y = int(region.y0); y < int(region.y1); ++y)
            for (int x = int(region.x0); x < int(region.x1); ++x) {
                DWORD p = pixels[size_t(y - int(py)) * w + size_t(x - int(px))];
                int lum = (int((p >> 16) & 255) * 3 + int((p >> 8) & 255) * 6 + int(p & 255)) / 10;
                best = std::max(best, lum * int(p >> 24) / 255);
            }
        return best;
    }

    static void expectApart(const std::map<std::string, Box>& boxes)
    {
        for (auto a = boxes.begin(); a != boxes.end(); ++a)
            for (auto b = std::next(a); b != boxes.end(); ++b)
                EXPECT_FALSE(a->second.overlaps(b->second))
                    << a->first << " " << a->second << " overlaps " << b->first << " " << b->second;
    }
};

TEST_F(LayoutScripts, StartupScriptSetsTheWindow)
{
    LuaScript s;
    static int width, height, fps;
    static std::string title, log;
    width = height = fps = 0;
    title = log = "";
    // clang-format off
    luabind::module(s.L)[
        luabind::def("setAppSize", +[](int w, int h) { width = w; height = h; }),
        luabind::def("setAppFps", +[](int f) { fps = f; }),
        luabind::def("setAppTitle", +[](const char* t) { title = t ? t : ""; }),
        luabind::def("setAppLog", +[](const char* l) { log = l ? l : ""; })
    ];
    // clang-format on
    ASSERT_EQ(s.run("script/hge.luac"), "");
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(fps, 60);
    EXPECT_EQ(title, "Tavorine");
    EXPECT_NE(log.find(".log"), std::string::npos) << log;
}

TEST_F(LayoutScripts, StartMenuPlacesItsBackgroundAndSevenButtons)
{
    LuaScript s;
    // clang-format off
    luabind::module(s.L)[
        BUTTON_LOADER("loadStart"), BUTTON_LOADER("loadContinue"), BUTTON_LOADER("loadSet"),
        BUTTON_LOADER("loadHelp"), BUTTON_LOADER("loadMore"), BUTTON_LOADER("loadExit"),
        BUTTON_LOADER("loadTop"), PICTURE_LOADER("loadBack")
    ];
    // clang-format on
    ASSERT_EQ(s.run("script/start.luac"), "");
    ResourceManager rm(GamePath("res/start.pak").c_str());
    auto back = loaded(rm, {"loadBack"}, 0);
    EXPECT_TRUE(back["loadBack"].contains(kScreen)) << "the background should cover the screen";
    auto buttons =
        loaded(rm, {"loadStart", "loadContinue", "loadSet", "loadHelp", "loadMore", "loadExit", "loadTop"}, 3);
    for (auto& b : buttons) EXPECT_TRUE(kScreen.contains(b.second)) << b.first << " " << b.second;
    expectApart(buttons);
    EXPECT_EQ(calls.size(), 8u);
}

TEST_F(LayoutScripts, InGameButtonsStayBesideTheBoard)
{
    LuaScript s;
    // clang-format off
    luabind::module(s.L)[
        BUTTON_LOADER("loadMain"), BUTTON_LOADER("loadSet"), BUTTON_LOADER("loadHelp"),
        BUTTON_LOADER("loadSave"), BUTTON_LOADER("loadBack"), BUTTON_LOADER("loadUndo"), BUTTON_LOADER("loadHint")
    ];
    // clang-format on
    ASSERT_EQ(s.run("script/menu.luac"), "");
    ResourceManager rm(GamePath("res/menu.pak").c_str());
    auto buttons = loaded(rm, {"loadMain", "loadSet", "loadHelp", "loadSave", "loadBack", "loadUndo", "loadHint"}, 3);
    for (auto& b : buttons) {
        EXPECT_TRUE(kScreen.contains(b.second)) << b.first << " " << b.second;
        EXPECT_FALSE(kBoard.overlaps(b.second)) << b.first << " " << b.second << " covers the board";
    }
    expectApart(buttons);
    // Undo takes the left half of the bottom row; the right half is kept for
    // a button of its own.
    EXPECT_EQ(buttons["loadUndo"].x0, buttons["loadBack"].x0);
    EXPECT_LT(buttons["loadUndo"].x1, 656) << buttons["loadUndo"];

    // The score digits (room for seven) and the clock stay clear of them.
    LuaScript g;
    ASSERT_EQ(g.run("script/game-back.luac"), "");
    float sx = 0, sy = 0;
    ASSERT_TRUE(g.number("score_posx", sx));
    ASSERT_TRUE(g.number("score_posy", sy));
    ResourceManager back(GamePath("res/game-back.pak").c_str());
    Animation* digits = back.getAnimation("number");
    ASSERT_NE(digits, nullptr);
    Box score{sx, sy, sx + 7 * digits->getWidth(), sy + digits->getHeight()};
    EXPECT_TRUE(kScreen.contains(score)) << score;
    EXPECT_FALSE(kBoard.overlaps(score)) << score;
    for (auto& b : buttons) EXPECT_FALSE(score.overlaps(b.second)) << b.first << " covers the score";
    // The light digits sit on the dark well drawn for them.
    EXPECT_LT(brightest(back, "back", 0, 0, score), 48);
}

TEST_F(LayoutScripts, GameOverCardHoldsTheFinalScoreAndItsButtons)
{
    LuaScript s;
    // clang-format off
    luabind::module(s.L)[
        PICTURE_LOADER("loadFail"), PICTURE_LOADER("loadFailback"), PICTURE_LOADER("loadFailback1"),
        BUTTON_LOADER("loadSave"), BUTTON_LOADER("loadBack")
    ];
    // clang-format on
    ASSERT_EQ(s.run("script/game-fail.luac"), "");
    ResourceManager rm(GamePath("res/game-fail.pak").c_str());
    auto pictures = loaded(rm, {"loadFail", "loadFailback", "loadFailback1"}, 0);
    auto buttons = loaded(rm, {"loadSave", "loadBack"}, 3);
    // Both panels share one position (the later loader sets it for both).
    Box panel = pictures["loadFailback1"];
    EXPECT_EQ(pictures["loadFailback"].x0, panel.x0);
    EXPECT_EQ(pictures["loadFailback"].y0, panel.y0);
    EXPECT_TRUE(kScreen.contains(panel));
    Animation* digits = rm.getAnimation("number");
    ASSERT_NE(digits, nullptr);
    Box score{350, 293, 350 + 4 * digits->getWidth(), 293 + digits->getHeight()};
    EXPECT_TRUE(panel.contains(score)) << "a four-digit final score " << score << " leaves the card " << panel;
    EXPECT_TRUE(panel.contains(pictures["loadFail"]));
    for (auto& b : buttons) {
        EXPECT_TRUE(panel.contains(b.second)) << b.first << " " << b.second;
        EXPECT_FALSE(score.overlaps(b.second)) << b.first;
    }
    expectApart(buttons);
    // Under the digits both pictures have the dark well drawn for them.
    for (const char* fn : {"loadFailback", "loadFailback1"}) {
        Call c = CallsOf(fn).at(0);
        EXPECT_LT(brightest(rm, c.name, c.x, c.y, score), 48) << fn;
    }
}

TEST_F(LayoutScripts, SettingsKnobsRunAlongTheirTracks)
{
    LuaScript s;
    static float minX, maxX;
    static int inits;
    minX = maxX = 0;
    inits = 0;
    // clang-format off
    luabind::module(s.L)[
        luabind::def("Init", +[](float lo, float hi) { minX = lo; maxX = hi; ++inits; }),
        PICTURE_LOADER("LoadBack"), BUTTON_LOADER("LoadBtnSound"), BUTTON_LOADER("LoadBtnBacksound"),
        BUTTON_LOADER("LoadBtnOk"), BUTTON_LOADER("LoadBtnCancel"),
        // The switch names its off and on looks; both are recorded.
        luabind::def("LoadSwitchNext", +[](const char* off, const char* on, float x, float y, int frames) {
            Record("LoadSwitchNext", off, x, y, frames, 5);
            Record("LoadSwitchNextOn", on, x, y, frames, 5);
        })
    ];
    // clang-format on
    ASSERT_EQ(s.run("script/set.luac"), "");
    EXPECT_EQ(inits, 1);
    ASSERT_LT(minX, maxX);
    ResourceManager rm(GamePath("res/set.pak").c_str());
    Box card = loaded(rm, {"LoadBack"}, 0)["LoadBack"];
    EXPECT_TRUE(kScreen.contains(card));
    auto buttons = loaded(rm, {"LoadBtnSound", "LoadBtnBacksound", "LoadBtnOk", "LoadBtnCancel"}, 3);
    for (const char* knob : {"LoadBtnSound", "LoadBtnBacksound"}) {
        Box k = buttons[knob];
        EXPECT_GE(k.x0, minX) << knob;
        EXPECT_LE(k.x0, maxX) << knob;
        // The knob at either end of its track stays on the card.
        float w = k.x1 - k.x0;
        EXPECT_TRUE(card.contains(Box{minX, k.y0, maxX + w, k.y1})) << knob;
    }
    // Two separate tracks: the knobs never meet however they are dragged.
    auto track = [&](const Box& k) { return Box{minX, k.y0, maxX + (k.x1 - k.x0), k.y1}; };
    Box effectsTrack = track(buttons["LoadBtnSound"]);
    Box musicTrack = track(buttons["LoadBtnBacksound"]);
    EXPECT_FALSE(effectsTrack.overlaps(musicTrack));
    for (const char* b : {"LoadBtnOk", "LoadBtnCancel"}) {
        EXPECT_TRUE(card.contains(buttons[b])) << b;
        EXPECT_FALSE(effectsTrack.overlaps(buttons[b]) || musicTrack.overlaps(buttons[b])) << b;
    }
    EXPECT_FALSE(buttons["LoadBtnOk"].overlaps(buttons["LoadBtnCancel"]));

    // The preview switch: both looks of one size, on the card, clear of the
    // tracks and the buttons.
    auto switches = loaded(rm, {"LoadSwitchNext", "LoadSwitchNextOn"}, 3);
    const Box sw = switches["LoadSwitchNext"];
    const Box swOn = switches["LoadSwitchNextOn"];
    EXPECT_EQ(sw.x1 - sw.x0, swOn.x1 - swOn.x0);
    EXPECT_EQ(sw.y1 - sw.y0, swOn.y1 - swOn.y0);
    EXPECT_GT(sw.x1 - sw.x0, 0);
    EXPECT_TRUE(card.contains(sw));
    EXPECT_FALSE(effectsTrack.overlaps(sw) || musicTrack.overlaps(sw));
    for (const char* b : {"LoadBtnOk", "LoadBtnCancel"}) EXPECT_FALSE(buttons[b].overlaps(sw)) << b;

    // The card draws each track under exactly the stretch its knob's centre
    // travels: dark all along it, card-coloured a little past either end.
    Call back = CallsOf("LoadBack").at(0);
    for (const char* knob : {"LoadBtnSound", "LoadBtnBacksound"}) {
        SCOPED_TRACE(knob);
        const Box& k = buttons[knob];
        float half = (k.x1 - k.x0) / 2, y = (k.y0 + k.y1) / 2;
        int track = brightest(rm, back.name, back.x, back.y, Box{minX + half, y - 1, maxX + half, y + 1});
        int before = brightest(rm, back.name, back.x, back.y, Box{minX + half - 16, y - 1, minX + half - 14, y + 1});
        int after = brightest(rm, back.name, back.x, back.y, Box{maxX + half + 14, y - 1, maxX + half + 16, y + 1});
        EXPECT_LT(track + 15, before);
        EXPECT_LT(track + 15, after);
    }
}

TEST_F(LayoutScripts, NameEntryLeavesRoomForTheTypedName)
{
    LuaScript s;
    ASSERT_EQ(s.run("script/input.luac"), "");
    std::string back, okName, cancelName;
    float bx, by, ix, iy, okN, okX, okY, cancelN, cancelX, cancelY, font;
    ASSERT_TRUE(s.text("back", back));
    ASSERT_TRUE(s.text("ok_name", okName));
    ASSERT_TRUE(s.text("cancel_name", cancelName));
    ASSERT_TRUE(s.number("back_posx", bx) && s.number("back_posy", by));
    ASSERT_TRUE(s.number("input_posx", ix) && s.number("input_posy", iy));
    ASSERT_TRUE(s.number("ok_num", okN) && s.number("ok_posx", okX) && s.number("ok_posy", okY));
    ASSERT_TRUE(s.number("cancel_num", cancelN) && s.number("cancel_posx", cancelX) &&
                s.number("cancel_posy", cancelY));
    ASSERT_TRUE(s.number("font_size", font));
    EXPECT_EQ(okN, 3);
    EXPECT_EQ(cancelN, 3);
    EXPECT_GE(font, 12);
    ResourceManager rm(GamePath("res/input.pak").c_str());
    Box card = boxOf(rm, back, bx, by);
    Box ok = boxOf(rm, okName, okX, okY), cancel = boxOf(rm, cancelName, cancelX, cancelY);
    // The input box is 160 pixels wide and one glyph high, framed by a pixel.
    Box field{ix - 1, iy - 1, ix + 161, iy + font + 1};
    EXPECT_TRUE(kScreen.contains(card));
    EXPECT_TRUE(card.contains(field)) << field;
    EXPECT_TRUE(card.contains(ok));
    EXPECT_TRUE(card.contains(cancel));
    EXPECT_FALSE(ok.overlaps(cancel));
    EXPECT_FALSE(field.overlaps(ok) || field.overlaps(cancel));

    // The field is light, so the black text of the box reads on it.
    Animation* a = rm.getAnimation(back.c_str());
    ASSERT_NE(a, nullptr);
    std::vector<DWORD> px = framePixels(*a, 0);
    const int w = int(a->getWidth());
    for (int y = int(iy); y < int(iy + font); y += 4)
        for (int x = int(ix); x < int(ix + 160); x += 8) {
            DWORD p = px[size_t(y - by) * w + size_t(x - bx)];
            int lum = (int((p >> 16) & 255) * 3 + int((p >> 8) & 255) * 6 + int(p & 255)) / 10;
            ASSERT_GT(lum, 200) << "dark background under the name at " << x << "," << y;
        }
}

TEST_F(LayoutScripts, HighScoreTableFitsItsCard)
{
    LuaScript s;
    ASSERT_EQ(s.run("script/top.luac"), "");
    std::string back, ok;
    float font, bx, by, okN, okX, okY, x1, x2, fy, dy;
    ASSERT_TRUE(s.text("back", back));
    ASSERT_TRUE(s.text("ok", ok));
    ASSERT_TRUE(s.number("font_size", font));
    ASSERT_TRUE(s.number("back_posx", bx) && s.number("back_posy", by));
    ASSERT_TRUE(s.number("ok_num", okN) && s.number("ok_posx", okX) && s.number("ok_posy", okY));
    ASSERT_TRUE(s.number("font_posx1", x1) && s.number("font_posx2", x2));
    ASSERT_TRUE(s.number("font_posy", fy) && s.number("font_dify", dy));
    EXPECT_EQ(okN, 3);
    ASSERT_GE(dy, font) << "rows would overlap";
    ResourceManager rm(GamePath("res/top.pak").c_str());
    Box card = boxOf(rm, back, bx, by);
    EXPECT_TRUE(kScreen.contains(card));
    // Ten rows: a name of up to ten full-width characters, then the score
    // printed as "%10d" (ten half-width cells).
    for (int i = 0; i < 10; ++i) {
        float y = by + fy + i * dy;
        Box name{bx + x1, y, bx + x1 + 10 * font, y + font};
        Box score{bx + x2, y, bx + x2 + 10 * (font / 2), y + font};
        EXPECT_TRUE(card.contains(name)) << "row " << i << " " << name;
        EXPECT_TRUE(card.contains(score)) << "row " << i << " " << score;
        EXPECT_FALSE(name.overlaps(score)) << "row " << i;
        // The game prints in white: the rows under the text are dark.
        EXPECT_LT(brightest(rm, back, bx, by, name), 60) << "row " << i;
        EXPECT_LT(brightest(rm, back, bx, by, score), 60) << "row " << i;
    }
    Box okBox = boxOf(rm, ok, okX, okY);
    EXPECT_TRUE(card.contains(okBox));
    Box table{bx + x1, by + fy, bx + x2 + 5 * font, by + fy + 9 * dy + font};
    EXPECT_FALSE(okBox.overlaps(table));
}

struct Drawn {
    float x, y;
    int value;
};
std::vector<Drawn> drawn;
std::string clockTexture;
float clockFrameW = 0, clockFrameH = 0;

// The text the clock shows: the digits drawn, left to right, with a ':'
// wherever a gap of more than a digit's width separates two of them.
std::string ClockText()
{
    std::map<int, char> cells;
    for (const Drawn& d : drawn) {
        std::string digits = std::to_string(d.value);
        for (size_t i = 0; i < digits.size(); ++i) cells[int(d.x + i * int(clockFrameW))] = digits[i];
    }
    std::string out;
    int last = -100000;
    for (auto& c : cells) {
        if (!out.empty() && c.first - last > int(clockFrameW)) out += ':';
        if (!out.empty() && c.first - last < int(clockFrameW)) out += '!';  // overlapping digits
        out += c.second;
        last = c.first;
    }
    return out;
}

TEST_F(LayoutScripts, ClockShowsMinutesAndSecondsAsTwoDigitsEach)
{
    LuaScript s;
    clockTexture.clear();
    // clang-format off
    luabind::module(s.L)[
        luabind::def("LoadNumber", +[](const char* texture, float w, float h) {
            clockTexture = texture ? texture : "";
            clockFrameW = w;
            clockFrameH = h;
        }),
        luabind::def("GetMiao", +[]() { return clockS; }),
        luabind::def("GetFen", +[]() { return clockM; }),
        luabind::def("GetShi", +[]() { return clockH; }),
        luabind::def("RenderNumber", +[](float x, float y, int value) { drawn.push_back(Drawn{x, y, value}); })
    ];
    // clang-format on
    ASSERT_EQ(s.run("script/game-time.luac"), "");

    // The digit strip comes from the pack: ten frames of the given size.
    ASSERT_FALSE(clockTexture.empty());
    HTEXTURE tex = engine->Texture_Load(clockTexture.c_str());
    ASSERT_NE(tex, 0u) << clockTexture;
    EXPECT_EQ(engine->Texture_GetWidth(tex, true), int(10 * clockFrameW));
    EXPECT_EQ(engine->Texture_GetHeight(tex, true), int(clockFrameH));
    engine->Texture_Free(tex);
    EXPECT_TRUE(logLines.empty()) << logLines.front();

    struct Case {
        int h, m, sec;
        const char* shown;
    };
    const Case cases[] = {
        {0, 0, 0, "00:00"},   {0, 0, 7, "00:07"}, {0, 7, 5, "07:05"},  {0, 10, 30, "10:30"},
        {0, 59, 59, "59:59"}, {1, 5, 3, "65:03"}, {2, 0, 0, "120:00"}, {99, 59, 59, "5999:59"},
    };
    float secondsX = -1, minutesEnd = -1, y = -1;
    float minutesStart = 1e9f;  // of the widest minutes shown
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        clockH = c.h;
        clockM = c.m;
        clockS = c.sec;
        drawn.clear();
        ASSERT_EQ(s.call("rendermiao"), "");
        size_t secondCalls = drawn.size();
        ASSERT_EQ(s.call("renderfen"), "");
        EXPECT_EQ(ClockText(), c.shown);
        // Seconds start at one place and minutes end at one place, whatever
        // the values, on one line.
        ASSERT_GT(secondCalls, 0u);
        float sx = drawn[0].x;
        for (size_t i = 0; i < secondCalls; ++i) sx = std::min(sx, drawn[i].x);
        float me = 0;
        for (size_t i = secondCalls; i < drawn.size(); ++i)
            me = std::max(me, drawn[i].x + float(std::to_string(drawn[i].value).size()) * clockFrameW);
        if (secondsX < 0) {
            secondsX = sx;
            minutesEnd = me;
            y = drawn[0].y;
        }
        EXPECT_EQ(sx, secondsX);
        EXPECT_EQ(me, minutesEnd);
        for (const Drawn& d : drawn) EXPECT_EQ(d.y, y);
        for (size_t i = secondCalls; i < drawn.size(); ++i) minutesStart = std::min(minutesStart, drawn[i].x);
    }
    // The clock stays on the screen and off the board.
    Box clock{minutesEnd - 2 * clockFrameW, y, secondsX + 2 * clockFrameW, y + clockFrameH};
    EXPECT_TRUE(kScreen.contains(clock)) << clock;
    EXPECT_FALSE(kBoard.overlaps(clock)) << clock;
    // Its digits are drawn on the dark frame the background keeps for them
    // (the colon between them is the background's own).
    ResourceManager back(GamePath("res/game-back.pak").c_str());
    Box minutes{minutesEnd - 2 * clockFrameW, y, minutesEnd, y + clockFrameH};
    Box seconds{secondsX, y, secondsX + 2 * clockFrameW, y + clockFrameH};
    EXPECT_LT(brightest(back, "back", 0, 0, minutes), 48);
    EXPECT_LT(brightest(back, "back", 0, 0, seconds), 48);
    // Even the widest minutes (5999, 99 hours on) stay clear of the
    // clock's icon.
    EXPECT_LT(brightest(back, "back", 0, 0, Box{minutesStart, y, minutesEnd, y + clockFrameH}), 48)
        << "minutes from x " << minutesStart;
    EXPECT_GT(brightest(back, "back", 0, 0, Box{minutesEnd, y, secondsX, y + clockFrameH}), 150)
        << "no colon between minutes and seconds";
}

// Every script ships as the Lua source it was written as, under its ".luac"
// name: the game refuses precompiled chunks, and players can read it.
TEST(GameScripts, ShipAsTheirSource)
{
    const std::filesystem::path sources = std::filesystem::path(test_paths::kSourceDir) / "data" / "script";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(sources)) {
        if (entry.path().extension() != ".lua") continue;
        ++count;
        const std::string shipped = GamePath("script/" + entry.path().stem().string() + ".luac");
        std::ifstream a(entry.path(), std::ios::binary), b(shipped, std::ios::binary);
        const std::string source((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
        const std::string game((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
        EXPECT_EQ(game, source) << shipped;
        ASSERT_FALSE(game.empty()) << shipped;
        EXPECT_NE(game[0], '\x1b') << shipped;
    }
    EXPECT_GE(count, 9);
}

}  // namespace

// A window of any size shows the whole picture scaled with its aspect kept,
// bars around it, and maps the mouse back; F11 and Alt+Enter switch
// fullscreen without reaching the game.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/engine_fixture.h"

namespace {

HGE* g_engine = nullptr;
int g_frames = 0;
std::vector<std::pair<unsigned, WPARAM>> g_messages;
WNDPROC g_previous = nullptr;

// White picture, a red block in its top-left quarter.
bool DrawPicture()
{
    g_engine->Gfx_BeginScene(0);
    g_engine->Gfx_Clear(0xFFFFFFFF);
    hgeQuad q = MakeQuad(0, 0, 40, 30, 0xFFFF0000);
    g_engine->Gfx_RenderQuad(&q);
    g_engine->Gfx_EndScene();
    return false;
}

bool StopAfterTwoFrames() { return ++g_frames == 2; }

LRESULT RecordingProc(HWND wnd, unsigned msg, WPARAM wParam, LPARAM lParam)
{
    g_messages.push_back({msg, wParam});
    return g_engine->CallWindowProc(g_previous, wnd, msg, wParam, lParam);
}

class WindowScalingTest : public EngineTest {
protected:
    int screenWidth() const override { return 80; }
    int screenHeight() const override { return 60; }
    void SetUp() override
    {
        EngineTest::SetUp();
        g_engine = hge;
        g_frames = 0;
        g_messages.clear();
        window = hge->System_GetState(HGE_HWND);
        hge->System_SetState(HGE_FPS, 0);
        hge->System_SetState(HGE_RENDERFUNC, DrawPicture);
        hge->System_SetState(HGE_FRAMEFUNC, StopAfterTwoFrames);
        g_previous = hge->System_SetWindowProc(RecordingProc);
    }
    void TearDown() override
    {
        hge->System_SetWindowProc(g_previous);
        EngineTest::TearDown();
    }
    // Runs two frames, then draws one more to read back.
    void RunFrames()
    {
        g_frames = 0;
        ASSERT_TRUE(hge->System_Start());
        hge->Gfx_BeginScene(0);
        hge->Gfx_Clear(0xFFFFFFFF);
        hgeQuad q = MakeQuad(0, 0, 40, 30, 0xFFFF0000);
        hge->Gfx_RenderQuad(&q);
    }
    void PushKey(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE)
    {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = SDL_GetWindowID(window);
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    SDL_Window* window = nullptr;
};

TEST_F(WindowScalingTest, TheWindowCanBeResized) { EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE); }

// 80x60 in a 160x90 window: scaled by 1.5 to 120x90, bars of 20 pixels
// left and right.
TEST_F(WindowScalingTest, PictureKeepsItsAspectWithBarsAround)
{
    SDL_SetWindowSize(window, 160, 90);
    RunFrames();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(SDL_GetRenderer(window), &w, &h);
    ASSERT_EQ(w, 160);
    ASSERT_EQ(h, 90);
    std::vector<uint32_t> frame = hgetest::ReadPixels(0, 0, 160, 90);
    ASSERT_EQ(frame.size(), 160u * 90u);
    auto at = [&](int x, int y) { return frame[size_t(y) * 160 + size_t(x)] | 0xFF000000u; };
    struct Point {
        int x, y;
        uint32_t color;
        const char* what;
    } points[] = {
        {5, 45, 0xFF000000, "left bar"},           {154, 45, 0xFF000000, "right bar"},
        {21, 1, 0xFFFF0000, "red block's corner"}, {78, 43, 0xFFFF0000, "red block's far corner"},
        {82, 47, 0xFFFFFFFF, "white beyond it"},   {138, 88, 0xFFFFFFFF, "picture's far corner"},
    };
    for (const Point& p : points)
        EXPECT_TRUE(ColorNear(at(p.x, p.y), p.color, 8)) << p.what << " at " << p.x << "," << p.y;
}

// The mouse is reported in the picture's coordinates, whatever the window.
TEST_F(WindowScalingTest, MouseIsMappedBackToThePicture)
{
    SDL_SetWindowSize(window, 160, 90);
    RunFrames();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(window);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = 20 + 30 * 3 / 2;  // picture (30, 20)
    e.button.y = 20 * 3 / 2;
    SDL_PushEvent(&e);
    RunFrames();
    float x = 0, y = 0;
    hge->Input_GetMousePos(&x, &y);
    EXPECT_NEAR(x, 30, 1);
    EXPECT_NEAR(y, 20, 1);
    EXPECT_TRUE(hge->Input_GetKeyState(HGEK_LBUTTON));
}

// F11 and Alt+Enter switch between a window and the desktop's own mode;
// the game sees neither key, and the Alt it saw is the only key it saw.
TEST_F(WindowScalingTest, F11AndAltEnterSwitchFullscreen)
{
    ASSERT_TRUE(hge->System_GetState(HGE_WINDOWED));
    PushKey(SDL_KEYDOWN, SDLK_F11);
    PushKey(SDL_KEYUP, SDLK_F11);
    RunFrames();
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
    EXPECT_FALSE(hge->System_GetState(HGE_WINDOWED));

    PushKey(SDL_KEYDOWN, SDLK_LALT);
    PushKey(SDL_KEYDOWN, SDLK_RETURN);
    PushKey(SDL_KEYUP, SDLK_RETURN);
    PushKey(SDL_KEYUP, SDLK_LALT);
    RunFrames();
    RunFrames();
    EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
    EXPECT_TRUE(hge->System_GetState(HGE_WINDOWED));
    EXPECT_FALSE(hge->Input_GetKeyState(HGEK_ENTER));
    for (const auto& m : g_messages)
        EXPECT_TRUE(m.second == HGEK_ALT) << "message " << m.first << " for key " << m.second;

    // Enter alone is the game's.
    PushKey(SDL_KEYDOWN, SDLK_RETURN);
    RunFrames();
    EXPECT_TRUE(hge->Input_GetKeyState(HGEK_ENTER));
    EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
}

// The state the start-up script asks for holds before the window opens, too.
TEST(WindowStates, FullscreenAskedBeforeTheWindowOpens)
{
    HGE* hge = hgeCreate(HGE_VERSION);
    hge->System_SetState(HGE_WINDOWED, false);
    ASSERT_TRUE(hge->System_Initiate()) << hge->System_GetErrorMessage();
    EXPECT_TRUE(SDL_GetWindowFlags(hge->System_GetState(HGE_HWND)) & SDL_WINDOW_FULLSCREEN);
    EXPECT_FALSE(hge->System_GetState(HGE_WINDOWED));
    hge->Release();
}

}  // namespace

#include "board/clock.h"

#include <string>

#include "platform/lua_script.h"
#include "toolkit/animation.h"
#include "toolkit/app.h"
#include "toolkit/layout_script.h"
#include "toolkit/number_display.h"

float clockSeconds = 0;
float clockMinutes = 0;
float clockHours = 0;

lua_State* clockScript = nullptr;
NumberDisplay clockDigits;

namespace {

constexpr int kDigitFrames = 10;
constexpr float kDigitFps = 24.0f;

// Set once a drawing call into the script failed: the clock is then left
// undrawn instead of failing (and logging) every frame.
bool clockBroken = false;
// The digit strip the script asked for; the clock owns it.
HTEXTURE digitTexture = 0;

void LoadNumber(const char* texture, float frameWidth, float frameHeight)
{
    const HTEXTURE loaded = hge->Texture_Load(texture);
    // A strip that does not load leaves the digits as they were rather than
    // drawing blank boxes.
    if (!loaded) return;
    Animation strip(loaded, kDigitFrames, kDigitFps, 0, 0, frameWidth, frameHeight);
    clockDigits.make(&strip);
    if (digitTexture && digitTexture != loaded) hge->Texture_Free(digitTexture);
    digitTexture = loaded;
}

int GetMiao() { return static_cast<int>(clockSeconds); }
int GetFen() { return static_cast<int>(clockMinutes); }
int GetShi() { return static_cast<int>(clockHours); }

void RenderNumber(float x, float y, int value)
{
    clockDigits.render(value, WholeScreenNumber(x), WholeScreenNumber(y));
}

// Runs one of the script's drawing functions; false (after logging why) when
// it failed. The call is fully protected and has its own time budget, so a
// broken or endless function costs one frame, not the game.
bool CallDrawing(const char* name)
{
    std::string message;
    if (CallScriptFunction(clockScript, name, &message)) return true;
    hge->System_Log("Clock script: %s failed (%s); the clock is no longer drawn", name, message.c_str());
    return false;
}

}  // namespace

void LoadGameClock(const char* scriptPath)
{
    // Only a second load (tests, tools) finds an old state: it goes, and so
    // do the digits its script loaded.
    CloseScriptState(clockScript);
    clockScript = nullptr;
    clockBroken = false;
    clockDigits.make(nullptr);
    if (digitTexture) hge->Texture_Free(digitTexture);
    digitTexture = 0;

    clockScript = OpenLayoutScript(scriptPath, [](lua_State* L) {
        RegisterScriptFunction(L, "LoadNumber", &LoadNumber);
        RegisterScriptFunction(L, "GetMiao", &GetMiao);
        RegisterScriptFunction(L, "GetFen", &GetFen);
        RegisterScriptFunction(L, "GetShi", &GetShi);
        RegisterScriptFunction(L, "RenderNumber", &RenderNumber);
    });
}

void LoadGameClock() { LoadGameClock(GamePath("script/game-time.luac").c_str()); }

void AdvanceClock(float dt)
{
    clockSeconds += dt;
    if (clockSeconds >= 60.0f) ClockTick();
}

void ClockTick()
{
    clockSeconds = 0;
    clockMinutes += 1;
    if (clockMinutes >= 60.0f) {
        clockMinutes = 0;
        clockHours += 1;
        if (clockHours >= 100.0f) clockHours = 0;
    }
}

void ResetGameClock()
{
    clockSeconds = 0;
    clockMinutes = 0;
    clockHours = 0;
}

void RenderGameClock()
{
    if (!clockScript || clockBroken) return;
    if (!CallDrawing("rendermiao") || !CallDrawing("renderfen")) clockBroken = true;
}

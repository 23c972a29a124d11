#include "screens/settings_screen.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include <luabind/function.hpp>
#include <luabind/scope.hpp>

#include "audio/sound_bank.h"
#include "board/game_phase.h"
#include "engine/hge.h"
#include "screens/game_over.h"
#include "screens/return_points.h"
#include "shell/app.h"
#include "shell/input_state.h"
#include "shell/scene.h"

ScreenResources settingsResources;
Button effectsKnob;
Button musicKnob;
Button settingsOkButton;
Button settingsCancelButton;

float effectsKnobX = 0, effectsKnobY = 0;
float musicKnobX = 0, musicKnobY = 0;
float sliderMinX = 0, sliderMaxX = 0;
bool draggingEffects = false, draggingMusic = false;

namespace {

void Init(float min, float max)
{
    sliderMinX = min;
    sliderMaxX = max;
}

void LoadBack(const char* name, float x, float y)
{
    settingsResources.background.load(settingsResources.animation(name), x, y);
}

void LoadEffectsKnob(const char* name, float x, float y, int frames)
{
    effectsKnob.load(settingsResources.animation(name), frames, x, y);
    effectsKnobX = x;
    effectsKnobY = y;
}

void LoadMusicKnob(const char* name, float x, float y, int frames)
{
    musicKnob.load(settingsResources.animation(name), frames, x, y);
    musicKnobX = x;
    musicKnobY = y;
}

void Close()
{
    currentScene = settingsReturnScene;
    gamePhase = settingsReturnPhase;
    if (gamePhase == GamePhase::GameOver) EnterGameOver();
}

// The track's ends as a script gave them, put in order; false when the
// script gave no usable track (a bound that is not a finite number).
bool Track(float& lo, float& hi)
{
    lo = sliderMinX;
    hi = sliderMaxX;
    if (!std::isfinite(lo) || !std::isfinite(hi)) return false;
    if (lo > hi) std::swap(lo, hi);
    return true;
}

// Moves a knob by dx, held on the track, and carries its hit area along.
// Without a track the knob stays where the script put it: false.
bool Drag(Button& knob, float& knobX, float knobY, float dx)
{
    float lo, hi;
    if (!Track(lo, hi)) return false;
    knobX += dx;
    // Written so that a knob placed at NaN lands on the track too.
    if (!(knobX > lo))
        knobX = lo;
    else if (knobX > hi)
        knobX = hi;
    knob.x = knobX;
    knob.y = knobY;
    if (knob.animation) {
        knob.right = knobX + knob.animation->getWidth();
        knob.bottom = knobY + knob.animation->getHeight();
    }
    return true;
}

Button* const kButtons[] = {&effectsKnob, &musicKnob, &settingsOkButton, &settingsCancelButton};

}  // namespace

void LoadSettingsScreen(const char* resourceScriptPath, const char* layoutScriptPath)
{
    settingsResources.loadResources(resourceScriptPath,
                                    {&effectsKnob, &musicKnob, &settingsOkButton, &settingsCancelButton});
    RunLayoutScript(layoutScriptPath, [](lua_State* L) {
        luabind::module(L)[
            luabind::def("Init", &Init),
            luabind::def("LoadBack", &LoadBack),
            luabind::def("LoadBtnSound", &LoadEffectsKnob),
            luabind::def("LoadBtnBacksound", &LoadMusicKnob),
            luabind::def("LoadBtnOk", &LoadScreenButton<&settingsResources, &settingsOkButton>),
            luabind::def("LoadBtnCancel", &LoadScreenButton<&settingsResources, &settingsCancelButton>)
        ];
    });
}

void LoadSettingsScreen()
{
    // The engine hands out one path buffer; keep the first path apart.
    std::string resources = hge->Resource_MakePath("res/set.pak");
    std::string layout = hge->Resource_MakePath("script/set.luac");
    LoadSettingsScreen(resources.c_str(), layout.c_str());
}

float SliderValue(float x)
{
    // A script whose track ends meet, or are not numbers, gives no range to
    // divide by.
    float lo, hi;
    if (!Track(lo, hi) || !(hi - lo > 0) || !std::isfinite(hi - lo)) return 0;
    const float value = (x - lo) / (hi - lo);
    return value > 0 ? std::min(value, 1.0f) : 0.0f;
}

bool UpdateSettingsScreen()
{
    const float mx = inputState.mouseX;
    const float my = inputState.mouseY;
    // Escape closes as Cancel does, with or without the panel's buttons.
    if (inputState.pressed(HGEK_ESCAPE)) {
        for (Button* b : kButtons) {
            b->state = ButtonState::Normal;
            b->armed = false;
        }
        draggingEffects = false;
        draggingMusic = false;
        Close();
        return false;
    }
    if (inputState.pressed(HGEK_LBUTTON)) {
        if (effectsKnob.press(mx, my)) draggingEffects = true;
        if (musicKnob.press(mx, my)) draggingMusic = true;
        settingsOkButton.press(mx, my);
        settingsCancelButton.press(mx, my);
    } else if (inputState.released(HGEK_LBUTTON)) {
        effectsKnob.release(mx, my);
        musicKnob.release(mx, my);
        // OK and Cancel close alike: the volumes already took effect.
        if (settingsOkButton.release(mx, my)) Close();
        if (settingsCancelButton.release(mx, my)) Close();
        draggingEffects = false;
        draggingMusic = false;
    } else {
        for (Button* b : kButtons) b->hover(mx, my);
        if (draggingEffects) {
            if (Drag(effectsKnob, effectsKnobX, effectsKnobY, inputState.mouseDX))
                SoundBank::setEffectsVolume(SliderValue(effectsKnobX));
        } else if (draggingMusic) {
            if (Drag(musicKnob, musicKnobX, musicKnobY, inputState.mouseDX))
                SoundBank::setMusicVolume(SliderValue(musicKnobX));
        }
    }
    return false;
}

bool RenderSettingsScreen()
{
    settingsResources.background.render();
    for (Button* b : kButtons) b->render();
    return false;
}

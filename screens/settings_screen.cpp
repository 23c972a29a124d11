#include "screens/settings_screen.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include <luabind/function.hpp>
#include <luabind/scope.hpp>

#include "audio/sound_bank.h"
#include "board/board.h"
#include "board/game_phase.h"
#include "engine/hge.h"
#include "screens/remembered_volumes.h"
#include "screens/return_points.h"
#include "screens/scene.h"
#include "toolkit/app.h"
#include "toolkit/input_state.h"

ScreenResources settingsResources;
Button effectsKnob;
Button musicKnob;
Button settingsOkButton;
Button settingsCancelButton;
Button nextBallsSwitch;

float effectsKnobX = 0, effectsKnobY = 0;
float musicKnobX = 0, musicKnobY = 0;
float sliderMinX = 0, sliderMaxX = 0;
bool draggingEffects = false, draggingMusic = false;

namespace {

// The switch's look while on; the switch's own state picks the frame.
LayoutPicture nextBallsOnLook;

void LoadSwitchNext(const char* offName, const char* onName, float x, float y, int frames)
{
    nextBallsSwitch.load(settingsResources.animation(offName), frames, x, y);
    nextBallsOnLook.load(settingsResources.animation(onName), x, y);
}

void ToggleNextBalls()
{
    showNextBalls = !showNextBalls;
    // On, the game in progress shows its next balls at once; off, the
    // colours are drawn with their cells again.
    if (showNextBalls)
        DrawNextColors();
    else
        ForgetNextColors();
}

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

// Puts a knob at x, held on the track, and carries its hit area along.
// Without a track the knob stays where the script put it: false.
bool PlaceKnob(Button& knob, float& knobX, float knobY, float x)
{
    float lo, hi;
    if (!Track(lo, hi)) return false;
    knobX = x;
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

Button* const kButtons[] = {&effectsKnob, &musicKnob, &settingsOkButton, &settingsCancelButton, &nextBallsSwitch};

}  // namespace

void LoadSettingsScreen(const char* resourceScriptPath, const char* layoutScriptPath)
{
    settingsResources.loadResources(resourceScriptPath,
                                    {&effectsKnob, &musicKnob, &settingsOkButton, &settingsCancelButton});
    RunLayoutScript(layoutScriptPath, [](lua_State* L) {
        // clang-format off
        luabind::module(L)[
            luabind::def("Init", &Init),
            luabind::def("LoadBack", &LoadBack),
            luabind::def("LoadBtnSound", &LoadEffectsKnob),
            luabind::def("LoadBtnBacksound", &LoadMusicKnob),
            luabind::def("LoadBtnOk", &LoadScreenButton<&settingsResources, &settingsOkButton>),
            luabind::def("LoadBtnCancel", &LoadScreenButton<&settingsResources, &settingsCancelButton>),
            luabind::def("LoadSwitchNext", &LoadSwitchNext)
        ];
        // clang-format on
    });
}

void LoadSettingsScreen()
{
    LoadSettingsScreen(GamePath("res/set.pak").c_str(), GamePath("script/set.luac").c_str());
    RestoreRememberedVolumes();
}

void RestoreRememberedVolumes()
{
    Volumes volumes;
    if (!LoadRememberedVolumes(volumes)) return;
    SoundBank::setEffectsVolume(volumes.effects);
    SoundBank::setMusicVolume(volumes.music);
    // Read before any game: the first board draws its preview when it starts.
    showNextBalls = volumes.showNextBalls;
    const float range = sliderMaxX - sliderMinX;
    PlaceKnob(effectsKnob, effectsKnobX, effectsKnobY, sliderMinX + volumes.effects * range);
    PlaceKnob(musicKnob, musicKnobX, musicKnobY, sliderMinX + volumes.music * range);
}

void CloseSettingsScreen()
{
    draggingEffects = false;
    draggingMusic = false;
    for (Button* b : kButtons) {
        b->armed = false;
        b->state = ButtonState::Normal;
    }
    Volumes volumes;
    volumes.effects = SliderValue(effectsKnobX);
    volumes.music = SliderValue(musicKnobX);
    volumes.showNextBalls = showNextBalls;
    std::string why;
    if (!SaveRememberedVolumes(volumes, why))
        hge->System_Log("Can't remember the settings in %s: %s", VolumesPath().c_str(), why.c_str());
    ReturnTo(settingsReturnScene, settingsReturnPhase);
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
    const ButtonEdge edge = LeftButtonEdge();
    UpdateButtons(kButtons, inputState.mouseX, inputState.mouseY, edge, [](Button* b) {
        if (b == &nextBallsSwitch) ToggleNextBalls();
        // OK and Cancel close alike: the volumes already took effect.
        if (b == &settingsOkButton || b == &settingsCancelButton) CloseSettingsScreen();
    });
    if (edge == ButtonEdge::Press) {
        // A press on a knob drags it until the release.
        if (effectsKnob.armed) draggingEffects = true;
        if (musicKnob.armed) draggingMusic = true;
    } else if (edge == ButtonEdge::Release) {
        draggingEffects = false;
        draggingMusic = false;
    } else {
        if (draggingEffects) {
            if (PlaceKnob(effectsKnob, effectsKnobX, effectsKnobY, effectsKnobX + inputState.mouseDX))
                SoundBank::setEffectsVolume(SliderValue(effectsKnobX));
        } else if (draggingMusic) {
            if (PlaceKnob(musicKnob, musicKnobX, musicKnobY, musicKnobX + inputState.mouseDX))
                SoundBank::setMusicVolume(SliderValue(musicKnobX));
        }
    }
    return false;
}

bool RenderSettingsScreen()
{
    settingsResources.background.render();
    for (Button* b : kButtons)
        b->render(b == &nextBallsSwitch && showNextBalls ? nextBallsOnLook.animation.get() : nullptr);
    return false;
}

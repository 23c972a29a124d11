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
#include "screens/key_focus.h"
#include "screens/navigator.h"
#include "screens/remembered_volumes.h"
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
// The keyboard's order is the panel's, top to bottom.
Button* const kFocusOrder[] = {&effectsKnob, &musicKnob, &nextBallsSwitch, &settingsOkButton, &settingsCancelButton};
KeyFocus settingsFocus;

// A volume knob under the keyboard: Left and Right step it by 5 %, Home and
// End put it at either end. True when a key moved it.
bool StepKnobByKeys(Button& knob, float& knobX, float knobY, void (*setVolume)(float))
{
    constexpr float kSteps = 20;  // 5 % each
    float lo, hi;
    if (!Track(lo, hi)) return false;
    // A knob between steps (dragged there) goes to the next step.
    constexpr float kSlack = 1e-3f;
    float value = SliderValue(knobX);
    if (inputState.pressed(HGEK_LEFT))
        value = (std::ceil(value * kSteps - kSlack) - 1) / kSteps;
    else if (inputState.pressed(HGEK_RIGHT))
        value = (std::floor(value * kSteps + kSlack) + 1) / kSteps;
    else if (inputState.pressed(HGEK_HOME))
        value = 0;
    else if (inputState.pressed(HGEK_END))
        value = 1;
    else
        return false;
    value = std::clamp(value, 0.0f, 1.0f);
    if (!PlaceKnob(knob, knobX, knobY, lo + value * (hi - lo))) return false;
    setVolume(SliderValue(knobX));
    return true;
}

}  // namespace

void LoadSettingsScreen(const char* resourceScriptPath, const char* layoutScriptPath)
{
    settingsFocus.hide();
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
    // The panel opens again without the ring, as it first did.
    settingsFocus.hide();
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
    Navigate(Outcome::SettingsClosed);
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

void UpdateSettingsScreen()
{
    Button* const focused = settingsFocus.focused();
    const bool knobFocused = focused == &effectsKnob || focused == &musicKnob;
    KeyFocus::Options options;
    options.leftRightMove = !knobFocused;
    const ButtonPointer pointer = settingsFocus.update(kFocusOrder, options);
    if (knobFocused && settingsFocus.focused() == focused) {
        if (focused == &effectsKnob) {
            // The effects are heard at their new volume.
            if (StepKnobByKeys(effectsKnob, effectsKnobX, effectsKnobY, SoundBank::setEffectsVolume))
                SoundBank::play(buttonSound, false);
        } else {
            StepKnobByKeys(musicKnob, musicKnobX, musicKnobY, SoundBank::setMusicVolume);
        }
    }
    const ButtonEdge edge = pointer.edge;
    UpdateButtons(kButtons, pointer.x, pointer.y, edge, [](Button* b) {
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
}

void RenderSettingsScreen()
{
    settingsResources.background.render();
    for (Button* b : kButtons)
        b->render(b == &nextBallsSwitch && showNextBalls ? nextBallsOnLook.animation.get() : nullptr);
    settingsFocus.render();
}

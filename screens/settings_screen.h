// The settings panel: two sliders for the volume of the sound effects and of
// the music, and OK / Cancel. Opened from the start menu (scene
// SceneId::Settings) and from the game (phase SettingsOpen); whoever opens
// it stores where to return in settingsReturnScene and settingsReturnPhase.
// Volumes change while a knob is dragged; closing, with either button, keeps
// them, and the switch, for this run and the next ones.
#pragma once

#include "screens/button.h"
#include "screens/layout_script.h"

// Manager of "res/set.pak" and the panel's background (LoadBack).
extern ScreenResources settingsResources;
extern Button effectsKnob;
extern Button musicKnob;
extern Button settingsOkButton;
extern Button settingsCancelButton;
// The "show next balls" switch (showNextBalls, board/board.h): a click turns
// it over. Remembered between runs with the volumes.
extern Button nextBallsSwitch;

// Where the knobs are; only x changes, by dragging.
extern float effectsKnobX, effectsKnobY;
extern float musicKnobX, musicKnobY;
// The track both knobs slide along: their x runs from sliderMinX (silent) to
// sliderMaxX (full volume).
extern float sliderMinX, sliderMaxX;
extern bool draggingEffects, draggingMusic;

// Reads "res/set.pak", then runs "script/set.luac" with Init(min, max),
// LoadBack(name, x, y) and the knob and button loaders LoadBtnSound,
// LoadBtnBacksound, LoadBtnOk and LoadBtnCancel (name, x, y, frames), and
// LoadSwitchNext(offName, onName, x, y, frames) for the preview switch; then
// restores the volumes and the switch remembered from the last run.
void LoadSettingsScreen();
// The same with both paths given (already absolute).
void LoadSettingsScreen(const char* resourceScriptPath, const char* layoutScriptPath);

// A press on a knob starts dragging it; while the button is held the knob
// follows the mouse's horizontal movement, wherever the pointer is, and
// stops at the track's ends (whatever the script gave as ends: a knob never
// leaves the track, and without a usable track it stays put). OK and Cancel
// close the panel.
void UpdateSettingsScreen();
// The background, then both knobs, OK and Cancel.
void RenderSettingsScreen();

// OK, Cancel and Escape: remembers the volumes and the switch for the next
// run, then goes back to the stored scene and phase (running the game-over
// entry step again when that phase is GameOver).
void CloseSettingsScreen();
// The settings of the last run, when there are any: the volumes set on the
// sound bank, the knobs placed to match, the preview switch as it was left.
void RestoreRememberedVolumes();

// A slider's value for a knob at x: 0 at sliderMinX, 1 at sliderMaxX, held
// to 0..1; 0 when the track has no length or its ends are not numbers. Ends
// given the wrong way round are put in order.
float SliderValue(float x);

// The game's five sound effects and two music tracks.
#pragma once

#include "platform/audio.h"

// One of the seven sounds: its output stream (absent when the file did not
// open) and whether the game has it playing, remembered across a focus loss.
struct Sound {
    audio::OutputStreamPtr stream;
    bool playing = false;
};

extern Sound buttonSound;
extern Sound selectSound;
extern Sound removeSound;
extern Sound moveSound;
extern Sound cannotMoveSound;
extern Sound startMenuMusic;
extern Sound backMusic;

class SoundBank {
public:
    static void load();
    // (Re)starts the sound from its beginning.
    static void play(Sound& sound, bool loop);
    // Stops and rewinds.
    static void stop(Sound& sound);
    static void pauseAll();
    static void resumeAll();
    static void setEffectsVolume(float v);  // 0 silent .. 1 full
    static void setMusicVolume(float v);
};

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
    // Opens and checks the seven sound files, logging those that do not
    // open, without touching the device: every sound waits for
    // finishLoading(). Music played meanwhile starts then; an effect played
    // or stopped meanwhile is made at once.
    static void loadFiles();
    // loadFiles() with the device opened first (nothing is opened without
    // one) and the music ready at once; the effects wait.
    static void load();
    // Makes the streams of the sounds still waiting, on the device (opened
    // now if it is not yet), at the volumes set meanwhile. Nothing when none
    // waits.
    static void finishLoading();
    // (Re)starts the sound from its beginning.
    static void play(Sound& sound, bool loop);
    // Stops and rewinds.
    static void stop(Sound& sound);
    static void pauseAll();
    static void resumeAll();
    static void setEffectsVolume(float v);  // 0 silent .. 1 full
    static void setMusicVolume(float v);
    // The volumes the streams have now (1 when none is loaded).
    static float effectsVolume();
    static float musicVolume();

    // Starts opening the output device on a thread of its own, for load()
    // or finishLoading() to take: opening it (and a sound server's answer)
    // need not hold the game up. Nothing once the device is open or opening.
    static void openDeviceSoon();
    // The output device, opened on first use (here or in load()); null when
    // there is none.
    static audio::AudioDevicePtr device();
    // Puts the bank on another device (null for none): releases the seven
    // streams, the last one first, then the old device unless someone else
    // holds it. load() opens the sounds again on the new one.
    static void useDevice(audio::AudioDevicePtr device);
};

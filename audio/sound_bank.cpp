#include "audio/sound_bank.h"

#include <future>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>

#include "toolkit/app.h"

namespace {

// The device and the seven sounds live in this one file, in this order, so
// that static destruction releases the sounds first (the last one first) and
// the device after them. The device opens when the bank first needs it, or
// ahead on a thread of its own when the game asks (openDeviceSoon), never
// before main: a program that never plays a sound never starts a mixer.
struct DeviceHolder {
    bool opened = false;
    std::future<audio::AudioDevicePtr> opening;
    audio::AudioDevicePtr device;

    const audio::AudioDevicePtr& get()
    {
        if (!opened) {
            opened = true;
            device = opening.valid() ? opening.get() : audio::OpenDevice();
        }
        return device;
    }
};
DeviceHolder deviceHolder;

}  // namespace

Sound buttonSound;
Sound selectSound;
Sound removeSound;
Sound moveSound;
Sound cannotMoveSound;
Sound startMenuMusic;
Sound backMusic;

namespace {

struct Entry {
    Sound* sound;
    const char* file;
    bool music;
};

// Every operation visits the sounds in this order: the five effects, then
// the two music streams.
const Entry kSounds[] = {
    {&buttonSound, "sound/button.wav", false},
    {&selectSound, "sound/select.wav", false},
    {&removeSound, "sound/remove.wav", false},
    {&moveSound, "sound/move.wav", false},
    {&cannotMoveSound, "sound/cannotmove.wav", false},
    {&startMenuMusic, "sound/startmenu.ogg", true},
    {&backMusic, "sound/back.ogg", true},
};

// Between pauseAll and resumeAll. A second focus loss must not overwrite what
// the first one remembered, and a focus gain with nothing paused must not
// start sounds that ended long ago.
bool paused = false;

void ReleaseSounds()
{
    for (auto it = std::rbegin(kSounds); it != std::rend(kSounds); ++it) {
        it->sound->stream = audio::OutputStreamPtr();
        it->sound->playing = false;
    }
}

float VolumeOf(bool music)
{
    for (const Entry& e : kSounds)
        if (e.music == music && e.sound->stream) return e.sound->stream->getVolume();
    return 1.0f;
}

void SetVolume(bool music, float v)
{
    for (const Entry& e : kSounds)
        if (e.music == music && e.sound->stream) e.sound->stream->setVolume(v);
}

}  // namespace

void SoundBank::load()
{
    const audio::AudioDevicePtr& device = deviceHolder.get();
    if (!device && hge) hge->System_Log("No audio device: the game is silent");
    for (const Entry& e : kSounds) {
        std::string path = GamePath(e.file);
        e.sound->playing = false;
        e.sound->stream = audio::OutputStreamPtr();
        if (!device) continue;
        // A sound that will not open is absent; the log says which and why.
        std::string problem;
        audio::SampleSourcePtr source = audio::OpenSampleSource(path.c_str(), &problem);
        if (source) e.sound->stream = audio::OpenSound(device, source, e.music, &problem);
        if (!hge || problem.empty()) continue;
        if (e.sound->stream)
            hge->System_Log("Sound %s: %s", e.file, problem.c_str());
        else
            hge->System_Log("Sound %s not loaded: %s", e.file, problem.c_str());
    }
}

void SoundBank::play(Sound& sound, bool loop)
{
    if (!sound.stream) return;
    sound.playing = true;
    sound.stream->setRepeat(loop);
    sound.stream->setPosition(0);
    sound.stream->play();
}

void SoundBank::stop(Sound& sound)
{
    if (!sound.stream) return;
    sound.playing = false;
    sound.stream->stop();
    sound.stream->setPosition(0);
}

void SoundBank::pauseAll()
{
    if (paused) return;
    paused = true;
    for (const Entry& e : kSounds) {
        if (!e.sound->stream) continue;
        e.sound->playing = e.sound->stream->isPlaying();
        e.sound->stream->stop();
    }
}

void SoundBank::resumeAll()
{
    if (!paused) return;
    paused = false;
    for (const Entry& e : kSounds)
        if (e.sound->stream && e.sound->playing) e.sound->stream->play();
}

void SoundBank::setEffectsVolume(float v) { SetVolume(false, v); }

void SoundBank::setMusicVolume(float v) { SetVolume(true, v); }

float SoundBank::effectsVolume() { return VolumeOf(false); }

float SoundBank::musicVolume() { return VolumeOf(true); }

void SoundBank::openDeviceSoon()
{
    if (deviceHolder.opened || deviceHolder.opening.valid()) return;
    try {
        deviceHolder.opening = std::async(std::launch::async, audio::OpenDevice);
    } catch (const std::system_error&) {
        // No thread to spare: the device opens when first needed.
    }
}

audio::AudioDevicePtr SoundBank::device() { return deviceHolder.get(); }

void SoundBank::useDevice(audio::AudioDevicePtr device)
{
    ReleaseSounds();
    paused = false;
    // One still opening is closed unused.
    if (deviceHolder.opening.valid()) deviceHolder.opening.get();
    deviceHolder.opened = true;
    deviceHolder.device = std::move(device);
}

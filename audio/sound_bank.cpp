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

// A sound whose file opened and passed its header's checks but has no
// stream yet: the device need not be open to check a file. The effects wait
// for finishLoading() or the first time the game asks for one; the music
// waits too after loadFiles(). Indexed as kSounds.
audio::SampleSourcePtr waiting[std::size(kSounds)];
// Whether music asked for while it waited loops.
bool loopWhenMade[std::size(kSounds)] = {};
// The volumes last set, for the sounds made after that.
float lastVolume[2] = {1.0f, 1.0f};

// Between pauseAll and resumeAll. A second focus loss must not overwrite what
// the first one remembered, and a focus gain with nothing paused must not
// start sounds that ended long ago.
bool paused = false;

void ReleaseSounds()
{
    for (size_t i = std::size(kSounds); i-- > 0;) {
        waiting[i] = audio::SampleSourcePtr();
        kSounds[i].sound->stream = audio::OutputStreamPtr();
        kSounds[i].sound->playing = false;
    }
}

// Says what went wrong with a sound, if anything.
void LogProblem(const Entry& e, const std::string& problem)
{
    if (!hge || problem.empty()) return;
    if (e.sound->stream)
        hge->System_Log("Sound %s: %s", e.file, problem.c_str());
    else
        hge->System_Log("Sound %s not loaded: %s", e.file, problem.c_str());
}

bool AnyWaiting()
{
    for (const audio::SampleSourcePtr& source : waiting)
        if (source) return true;
    return false;
}

// The device for the sounds still waiting; without one they are dropped
// and the log says so, once.
const audio::AudioDevicePtr& DeviceForWaiting()
{
    const audio::AudioDevicePtr& device = deviceHolder.get();
    if (!device) {
        if (hge && AnyWaiting()) hge->System_Log("No audio device: the game is silent");
        for (size_t i = 0; i < std::size(kSounds); ++i) {
            if (!waiting[i]) continue;
            waiting[i] = audio::SampleSourcePtr();
            kSounds[i].sound->playing = false;
        }
    }
    return device;
}

// Gives a waiting sound its stream, at the volume set meanwhile; music asked
// for meanwhile starts, unless the game is paused (then it starts on resume).
void Make(size_t i)
{
    if (!waiting[i]) return;
    const audio::AudioDevicePtr& device = DeviceForWaiting();
    if (!device) return;
    const Entry& e = kSounds[i];
    const audio::SampleSourcePtr source = std::move(waiting[i]);
    std::string problem;
    e.sound->stream = audio::OpenSound(device, source, e.music, &problem);
    LogProblem(e, problem);
    if (!e.sound->stream) {
        e.sound->playing = false;
        return;
    }
    if (lastVolume[e.music] != 1.0f) e.sound->stream->setVolume(lastVolume[e.music]);
    if (e.sound->playing) {
        e.sound->stream->setRepeat(loopWhenMade[i]);
        if (!paused) e.sound->stream->play();
    }
}

size_t IndexOf(const Sound& sound)
{
    size_t i = 0;
    while (i < std::size(kSounds) && kSounds[i].sound != &sound) ++i;
    return i;
}

float VolumeOf(bool music)
{
    for (size_t i = 0; i < std::size(kSounds); ++i) {
        const Entry& e = kSounds[i];
        if (e.music != music) continue;
        if (e.sound->stream) return e.sound->stream->getVolume();
        if (waiting[i]) return lastVolume[music];
    }
    return 1.0f;
}

void SetVolume(bool music, float v)
{
    lastVolume[music] = v;
    for (const Entry& e : kSounds)
        if (e.music == music && e.sound->stream) e.sound->stream->setVolume(v);
}

}  // namespace

void SoundBank::loadFiles()
{
    lastVolume[false] = lastVolume[true] = 1.0f;
    for (size_t i = 0; i < std::size(kSounds); ++i) {
        const Entry& e = kSounds[i];
        std::string path = GamePath(e.file);
        e.sound->playing = false;
        e.sound->stream = audio::OutputStreamPtr();
        waiting[i] = audio::SampleSourcePtr();
        loopWhenMade[i] = false;
        // A sound that will not open is absent; the log says which and why.
        // Its header tells, so every file is opened and checked here, in
        // this order.
        std::string problem;
        audio::SampleSourcePtr source = audio::OpenSampleSource(path.c_str(), &problem);
        if (source && audio::IsPlayable(source, &problem)) waiting[i] = std::move(source);
        LogProblem(e, problem);
    }
}

void SoundBank::load()
{
    // Without a device the files are not even opened.
    if (!deviceHolder.get()) {
        ReleaseSounds();
        if (hge) hge->System_Log("No audio device: the game is silent");
        return;
    }
    loadFiles();
    // The music streams as it plays: ready at once. The effects, decoded
    // whole, wait for finishLoading().
    for (size_t i = 0; i < std::size(kSounds); ++i)
        if (kSounds[i].music) Make(i);
}

void SoundBank::finishLoading()
{
    for (size_t i = 0; i < std::size(kSounds); ++i) Make(i);
}

void SoundBank::play(Sound& sound, bool loop)
{
    const size_t i = IndexOf(sound);
    if (i < std::size(kSounds) && waiting[i]) {
        // Music can start a few frames late; an effect is heard now.
        if (kSounds[i].music) {
            sound.playing = true;
            loopWhenMade[i] = loop;
            return;
        }
        Make(i);
    }
    if (!sound.stream) return;
    sound.playing = true;
    sound.stream->setRepeat(loop);
    sound.stream->setPosition(0);
    sound.stream->play();
}

void SoundBank::stop(Sound& sound)
{
    const size_t i = IndexOf(sound);
    if (i < std::size(kSounds) && waiting[i]) {
        if (kSounds[i].music) {
            sound.playing = false;
            return;
        }
        Make(i);
    }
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

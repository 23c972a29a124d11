// Hearing what the audio code plays: OpenAL Soft's wave back end mixes into a
// file in real time, and these helpers write test tones and read the mix back.
//
// Before any static initialisation of the game code, this test program
// points OpenAL at the wave back end and at a scratch folder of its own,
// unless TAVORINE_AUDIO_KEEP_DRIVERS is set (the child runs that try other
// back ends).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace wavetest {

// This process's scratch folder, removed at exit.
const std::string& ScratchDir();

// True when OpenAL mixes into the wave file in this process.
bool WaveOutputActive();

struct Segment {
    double frequency;  // Hz; 0 for silence
    double seconds;
    double amplitude = 0.3;
};

enum class FileKind { Wav, Ogg, Flac };

// A sequence of sine tones; the phase runs on from one tone to the next.
bool WriteTone(const std::string& path, FileKind kind, const std::vector<Segment>& segments, int rate = 44100,
               int channels = 1);

// Files whose headers lie, as a damaged or hostile file would.
// A WAV file whose header gives this rate and channel count, followed by
// `dataBytes` bytes of quiet sound.
bool WriteWavHeader(const std::string& path, uint32_t rate, uint16_t channels, uint32_t dataBytes);
// Rewrites the total frame count in a FLAC file's stream information.
bool ClaimFlacFrames(const std::string& path, uint64_t frames);

// The mixed output, both channels averaged.
struct Capture {
    int rate = 0;
    std::vector<float> samples;

    double duration() const;
    // Amplitude of a sine at `frequency` in [from, to) seconds.
    double level(double frequency, double from, double to) const;
    double rms(double from, double to) const;
    // Index of the strongest of `frequencies` in [from, to); -1 when none
    // reaches `floor`.
    int strongest(const std::vector<double>& frequencies, double from, double to, double floor = 0.03) const;
    // The largest step between two neighbouring samples in [from, to).
    double largestStep(double from, double to) const;
};

// A fresh device mixing into the wave file. The sound bank's device is
// released first, since only one device may write the file at a time.
class WaveSession {
public:
    WaveSession();
    const audio::AudioDevicePtr& device() const { return device_; }
    // Output time: seconds mixed so far.
    double now() const;
    // Sleeps until the output reaches `t`.
    void waitUntil(double t) const;
    // Closes the device (every stream on it must be released by then, the
    // sound bank's are released here) and reads what it mixed.
    Capture finish();

private:
    audio::AudioDevicePtr device_;
};

}  // namespace wavetest

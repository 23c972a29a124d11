// Small signal-processing kit for the sound synthesiser: buffers, a
// repeatable random source, oscillators, envelopes, filters and the two
// room effects. Everything is plain double arithmetic with fixed seeds, so a
// rebuild renders the same samples.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace synth {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// Stereo float buffer.
struct Buffer {
    std::vector<float> l, r;
    Buffer() = default;
    explicit Buffer(std::size_t frames) : l(frames, 0.0f), r(frames, 0.0f) {}
    std::size_t size() const { return l.size(); }
    void add(std::size_t i, double vl, double vr)
    {
        if (i < l.size()) {
            l[i] += static_cast<float>(vl);
            r[i] += static_cast<float>(vr);
        }
    }
    void mixIn(const Buffer& other, double gain);
    double peak() const;
    void scale(double gain);
};

// xorshift64*: repeatable everywhere, unlike the standard distributions.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    std::uint64_t next();
    double uniform();  // [0, 1)
    double bipolar();  // [-1, 1)

private:
    std::uint64_t state_;
};

double midiHz(double note);
std::size_t frames(double seconds);

constexpr int kSineSize = 4096;
extern const std::array<double, kSineSize + 1> kSineTable;

// sin(2*pi*phase) from a table; phase in cycles, any real value. Inline: the
// instruments call it for nearly every sample of minutes of music.
inline double sine(double phase)
{
    const double p = (phase - std::floor(phase)) * kSineSize;
    const int i = std::min(static_cast<int>(p), kSineSize - 1);
    const double f = p - i;
    return kSineTable[i] + (kSineTable[i + 1] - kSineTable[i]) * f;
}

// Constant-power pan: pan -1 left .. +1 right.
void panGains(double pan, double& gl, double& gr);

// Raised-cosine ramp 0..1 for x in [0, 1], clamped outside.
double smoothStep(double x);

// Attack, decay, sustain, release; the release ends exactly at zero so notes
// never click when they stop.
struct Adsr {
    double attack = 0.01;
    double decay = 0.1;
    double sustain = 1.0;
    double release = 0.1;
    double at(double t, double gate) const;
    double length(double gate) const { return gate + release; }

private:
    double held(double t) const;
};

// One-pole low-pass (smoothing) and high-pass filters.
class OnePole {
public:
    void setLowpass(double hz);
    double lowpass(double x);
    double highpass(double x) { return x - lowpass(x); }

private:
    double a_ = 1.0;
    double z_ = 0.0;
};

// Zero-delay-feedback state-variable filter: stable under fast cutoff
// sweeps, which the whoosh and the percussion rely on.
class Svf {
public:
    void set(double hz, double q);
    void process(double x);
    double low = 0.0, band = 0.0, high = 0.0;

private:
    double g_ = 0.0, k_ = 1.0, a1_ = 0.0, a2_ = 0.0, a3_ = 0.0;
    double ic1_ = 0.0, ic2_ = 0.0;
};

// A single-cycle band-limited waveform built from harmonic amplitudes, read
// with linear interpolation. Harmonics at or above maxHz are left out so
// nothing aliases.
class Wavetable {
public:
    Wavetable(const std::vector<double>& harmonics, double fundamentalHz, double maxHz = 16000.0);
    // phase in cycles
    double at(double phase) const
    {
        const double p = (phase - std::floor(phase)) * kSize;
        const int i = std::min(static_cast<int>(p), kSize - 1);
        const double f = p - i;
        return table_[i] + (table_[i + 1] - table_[i]) * f;
    }
    static constexpr int kSize = 2048;

private:
    std::vector<float> table_;
};

// Stereo room: parallel damped combs into series all-passes per side, the
// sides tuned apart for width. Input is mono-summed.
class Reverb {
public:
    Reverb(double size, double damping, double width);
    void process(const Buffer& in, Buffer& out, double wet);

private:
    struct Comb {
        std::vector<float> buf;
        std::size_t pos = 0;
        double store = 0.0;
    };
    struct Allpass {
        std::vector<float> buf;
        std::size_t pos = 0;
    };
    std::vector<Comb> combs_[2];
    std::vector<Allpass> allpasses_[2];
    double feedback_, damp_, width_;
};

// Ping-pong echo with a darkening feedback path.
void pingPongDelay(const Buffer& in, Buffer& out, double seconds, double feedback, double toneHz, double wet);

// Removes any DC offset (about 15 Hz high-pass) on both channels.
void dcBlock(Buffer& b);

}  // namespace synth

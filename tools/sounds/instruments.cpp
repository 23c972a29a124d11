/*
 * Each instrument turns one note or hit into samples and adds them to the Mix, from the frame of
 * its start time onwards. The functions share one shape: fix the frame count and pan gains, then
 * for every sample work out time, envelope and oscillator or filtered noise, and hand left and
 * right to put, which feeds the dry bus and the sends. Overlapping notes simply add up. Random
 * values come from a generator seeded by start time and a tag, so a note sounds the same whatever
 * was rendered before it. Only the pad keeps data between calls, as cached wavetables.
 */
#include "tools/sounds/instruments.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace synth {

namespace {

// Fades the last `len` seconds of a sound of `total` seconds down to zero.
double endFade(double t, double total, double len) { return 1.0 - smoothStep((t - (total - len)) / len); }

// Scrambles the input so that neighbouring values give unrelated results. Unsigned arithmetic
// wraps at 64 bits, which the mixing relies on.
std::uint64_t splitMix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

std::uint64_t seedFor(double time, std::uint64_t tag)
{
    // Rounding to a whole sample makes times that differ only by floating-point noise normally
    // share a seed.
    const auto at = static_cast<std::uint64_t>(std::llround(time * kRate));
    // The tag is scrambled by itself first, so small tags still change bits across the whole seed.
    // The multiplication binds before the xor.
    return splitMix(at * 0x100000001B3ull ^ splitMix(tag));
}

void pad(Mix& mix, const Note& n, const Sends& s, double brightness)
{
    const Adsr env{1.4, 1.5, 0.75, 2.5};
    const double total = env.length(n.length);
    const std::size_t start = frames(n.time);
    const std::size_t count = frames(total);
    // In cents; dividing by 100 below gives semitones, so pitch 60 plays as 59.91, 60.00 and
    // 60.08.
    const double detune[3] = {-9.0, 0.0, 8.0};
    const double spread[3] = {-0.6, 0.0, 0.6};
    // Notes of a chord may start on the same sample, so the pitch joins the seed: 60 gives tag 960
    // and 64 gives 1024. Without it their voices would share phases and wobble.
    Rng rng(seedFor(n.time, static_cast<std::uint64_t>(n.pitch * 16.0)));

    // Weights fall both exponentially and with the harmonic number: 1, about 0.41, about 0.22 and
    // so on. Built on the first call only.
    static const std::vector<double> harmonics = [] {
        std::vector<double> h(24);
        for (std::size_t k = 0; k < h.size(); ++k)
            h[k] = std::exp(-static_cast<double>(k) / 5.0) / static_cast<double>(k + 1);
        return h;
    }();
    // Minutes of pads reuse a few dozen pitches: build each table once.
    static std::map<double, Wavetable> tables;

    for (int v = 0; v < 3; ++v) {
        const double hz = midiHz(n.pitch + detune[v] / 100.0);
        // An exact double works as key because the same pitch and detune compute the same bits.
        // Map entries don't move on insertion, so the reference taken below stays valid.
        auto found = tables.find(hz);
        if (found == tables.end()) found = tables.emplace(hz, Wavetable(harmonics, hz, 7000.0)).first;
        const Wavetable& wave = found->second;
        double gl, gr;
        // The voice offset adds to the note's own pan, so a note within -0.4..0.4 keeps all three
        // voices inside -1..1.
        panGains(n.pan + spread[v], gl, gr);
        // Random start phases keep the voices from lining up at the onset. The order of these
        // three draws is part of the sound: swapping them changes every pad.
        double phase = rng.uniform();
        const double wobblePhase = rng.uniform();
        const double wobbleRate = 0.15 + 0.1 * rng.uniform();
        Svf filter;
        const double amp = n.velocity * 0.2 / 3.0;
        for (std::size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double e = env.at(t, n.length);
            // The cutoff follows the envelope but is refreshed only every 32 samples to save work.
            // Sample 0 qualifies, so the filter is set before its first use. With brightness 0.8
            // it moves from 450 Hz at silence to 2050 Hz at full level.
            if ((i & 31) == 0) filter.set(450.0 + 2000.0 * brightness * e, 0.6);
            const double wobble = 1.0 + 0.002 * sine(wobbleRate * t + wobblePhase);
            // Phase is summed in cycles because the frequency drifts by 0.2 percent; multiplying
            // the current frequency by t would bend the pitch more and more as t grows.
            phase += hz * wobble / kRate;
            filter.process(wave.at(phase));
            const double y = filter.low * e * amp;
            mix.put(start + i, y * gl, y * gr, s);
        }
    }
}

void bell(Mix& mix, const Note& n, const Sends& s, double ring)
{
    const double hz = midiHz(n.pitch);
    // The floor leaves room for the attack and the 0.25 s end fade.
    const double total = std::max(ring, 0.3);
    const std::size_t start = frames(n.time);
    const std::size_t count = frames(total);
    // Low notes ring longer: 1.2 s at 1000 Hz, about 1.95 s at 250 Hz.
    const double tau = 1.2 * std::pow(1000.0 / hz, 0.35);
    // Leaves the partial out once it would reach 16 kHz, which happens from about 2698 Hz upwards.
    const bool shimmer = hz * 5.93 < 16000.0;
    double gl, gr;
    panGains(n.pan, gl, gr);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The end fade matters for short rings: at 1000 Hz and 1.4 s the exponential is still near
        // 0.31, and stopping there would click.
        const double amp = smoothStep(t / 0.002) * std::exp(-t / tau) * endFade(t, total, 0.25) * n.velocity * 0.3;
        // Written in radians, then divided by kTwoPi because sine takes cycles. At full velocity
        // it starts at 1.22 rad and sinks towards 0.12, so the tone mellows as it rings.
        const double index = (1.1 * n.velocity * std::exp(-t / 0.12) + 0.12) / kTwoPi;
        double y = sine(hz * t + index * sine(3.0 * hz * t));
        if (shimmer) y += 0.12 * std::exp(-t / 0.06) * sine(5.93 * hz * t);
        y *= amp;
        mix.put(start + i, y * gl, y * gr, s);
    }
}

void electricPiano(Mix& mix, const Note& n, const Sends& s)
{
    const double hz = midiHz(n.pitch);
    const double release = 0.3;
    const double total = n.length + release;
    const std::size_t start = frames(n.time);
    const std::size_t count = frames(total);
    const double tau = 1.8 * std::pow(262.0 / hz, 0.4);
    // Stays level while the key is held, since the exponential below does the decay; it adds just
    // the 3 ms onset and the release.
    const Adsr gate{0.003, 0.0, 1.0, release};
    double gl, gr;
    panGains(n.pan, gl, gr);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double amp = gate.at(t, n.length) * std::exp(-t / tau) * n.velocity * 0.22;
        // Harder notes are brighter as well as louder: the index starts at 1.45 rad for velocity
        // 0.5 and 2.05 for 1.0.
        const double index = ((0.6 + 1.2 * n.velocity) * std::exp(-t / 0.35) + 0.25) / kTwoPi;
        double y = sine(hz * t + index * sine(hz * t));
        const double tineIndex = 1.6 * n.velocity / kTwoPi;
        y += 0.22 * std::exp(-t / 0.02) * sine(hz * t + tineIndex * sine(14.0 * hz * t));
        y *= amp;
        // Gentle tremolo that moves the note between the speakers.
        const double lfo = 0.2 * sine(4.2 * (n.time + t));
        // The tremolo runs on piece time, not note time, so the notes of a chord sway together. At
        // its peak the left gain is 1.2 and the right 0.8.
        mix.put(start + i, y * gl * (1.0 + lfo), y * gr * (1.0 - lfo), s);
    }
}

void softBass(Mix& mix, const Note& n, const Sends& s, double attack, double bright)
{
    const double hz = midiHz(n.pitch);
    const Adsr env{attack, 0.25, 0.7, 0.12};
    // With bright at 0 the fifth harmonic vanishes; at 0.7 the second rises from 0.28 to 0.42.
    const Wavetable wave({1.0, 0.28 + 0.2 * bright, 0.1 + 0.12 * bright, 0.04 + 0.06 * bright, 0.03 * bright}, hz);
    const std::size_t start = frames(n.time);
    const std::size_t count = frames(env.length(n.length));
    double gl, gr;
    panGains(n.pan, gl, gr);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double y = wave.at(hz * t) * env.at(t, n.length) * n.velocity * 0.45;
        mix.put(start + i, y * gl, y * gr, s);
    }
}

void softLead(Mix& mix, const Note& n, const Sends& s)
{
    const double hz = midiHz(n.pitch);
    const Adsr env{0.04, 0.3, 0.8, 0.25};
    const Wavetable wave({1.0, 0.32, 0.14, 0.07, 0.03, 0.015}, hz);
    const std::size_t start = frames(n.time);
    const std::size_t count = frames(env.length(n.length));
    Rng rng(seedFor(n.time, 0x1EAD));
    Svf breath;
    // The breath band follows the pitch until 3600 Hz, where the cap takes over.
    breath.set(std::min(2.5 * hz, 9000.0), 1.5);
    OnePole soften;
    soften.setLowpass(3500.0);
    double gl, gr;
    panGains(n.pan, gl, gr);
    double phase = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double e = env.at(t, n.length);
        // Vibrato depth in semitones: none for the first 0.25 s, the full 0.12 from 0.65 s, so
        // short notes stay straight.
        const double depth = 0.12 * smoothStep((t - 0.25) / 0.4);
        phase += hz * std::pow(2.0, depth * sine(5.2 * t) / 12.0) / kRate;
        breath.process(rng.bipolar());
        const double air = breath.band * (0.05 + 0.15 * std::exp(-t / 0.08));
        // The envelope comes after the filter, so nothing the filter still holds can outlast the
        // note.
        const double y = soften.lowpass(wave.at(phase) + air) * e * n.velocity * 0.3;
        mix.put(start + i, y * gl, y * gr, s);
    }
}

void kick(Mix& mix, double time, double velocity, const Sends& s)
{
    const double total = 0.6;
    const std::size_t start = frames(time);
    const std::size_t count = frames(total);
    double phase = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Drops from 118 Hz towards 48 Hz, passing about 74 Hz after 35 ms. The moving frequency
        // is why phase is accumulated.
        const double hz = 48.0 + 70.0 * std::exp(-t / 0.035);
        phase += hz / kRate;
        const double amp = smoothStep(t / 0.0015) * std::exp(-t / 0.2) * endFade(t, total, 0.1);
        const double y = sine(phase) * amp * velocity * 0.5;
        mix.put(start + i, y, y, s);
    }
}

void brushSnare(Mix& mix, double time, double velocity, double pan, const Sends& s)
{
    const double total = 0.5;
    const std::size_t start = frames(time);
    const std::size_t count = frames(total);
    Rng rng(seedFor(time, 0x5AE));
    Svf band;
    band.set(2000.0, 0.6);
    OnePole dull;
    dull.setLowpass(6000.0);
    double gl, gr;
    panGains(pan, gl, gr);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        band.process(rng.bipolar());
        const double noise = dull.lowpass(band.band) * std::exp(-t / 0.11);
        const double body = 0.4 * std::exp(-t / 0.04) * sine(180.0 * t);
        // Shared attack and end fade; noise and body already carry their own decays, the body's
        // being faster.
        const double amp = smoothStep(t / 0.002) * endFade(t, total, 0.1) * velocity * 1.6;
        const double y = (noise + body) * amp;
        mix.put(start + i, y * gl, y * gr, s);
    }
}

void hat(Mix& mix, double time, double velocity, bool open, double pan, const Sends& s)
{
    const double tau = open ? 0.22 : 0.03;
    const double total = open ? 0.8 : 0.2;
    const std::size_t start = frames(time);
    const std::size_t count = frames(total);
    // Separate tags give open and closed hits different noise even at the same time.
    Rng rng(seedFor(time, open ? 0x0BE : 0xC105));
    Svf high, sheen;
    high.set(7500.0, 0.7);
    sheen.set(10500.0, 2.0);
    double gl, gr;
    panGains(pan, gl, gr);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // One draw feeds both filters, so they shape the same noise; a second draw would alter the
        // sequence.
        const double x = rng.bipolar();
        high.process(x);
        sheen.process(x);
        const double amp = smoothStep(t / 0.001) * std::exp(-t / tau) * endFade(t, total, 0.05) * velocity * 0.55;
        const double y = (high.high + 0.5 * sheen.band) * amp;
        mix.put(start + i, y * gl, y * gr, s);
    }
}

void shaker(Mix& mix, double time, double velocity, double pan, const Sends& s)
{
    const double total = 0.25;
    const std::size_t start = frames(time);
    const std::size_t count = frames(total);
    Rng rng(seedFor(time, 0x54A));
    Svf band;
    band.set(5500.0, 1.0);
    double gl, gr;
    panGains(pan, gl, gr);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        band.process(rng.bipolar());
        const double rise = smoothStep(t / 0.012);
        // Holds at 1 until the 12 ms rise is complete. Without the max the exponential would start
        // at about 1.35.
        const double fall = std::exp(-std::max(0.0, t - 0.012) / 0.04);
        const double y = band.band * rise * fall * endFade(t, total, 0.05) * velocity * 0.8;
        mix.put(start + i, y * gl, y * gr, s);
    }
}

void glint(Mix& mix, double time, double hz, double velocity, double pan, const Sends& s)
{
    const double total = 0.25;
    const std::size_t start = frames(time);
    const std::size_t count = frames(total);
    double gl, gr;
    panGains(pan, gl, gr);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // After 0.25 s the exponential is down to about 0.007, and the end fade takes that to
        // zero.
        const double amp = smoothStep(t / 0.001) * std::exp(-t / 0.05) * endFade(t, total, 0.05) * velocity;
        const double y = sine(hz * t) * amp;
        mix.put(start + i, y * gl, y * gr, s);
    }
}

}  // namespace synth

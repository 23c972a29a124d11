// The five interface sounds: short, soft-edged, each with its own character
// so a player can tell them apart without looking.
#include <algorithm>
#include <cmath>

#include "tools/sounds/instruments.h"
#include "tools/sounds/sounds.h"

namespace synth {

namespace {

double dbToGain(double db) { return std::pow(10.0, db / 20.0); }

// Mixes the buses down; the room is small so effects stay crisp.
Buffer mixDown(const Mix& m, double reverbWet)
{
    Buffer out = m.dry;
    if (reverbWet > 0.0) {
        Reverb room(0.35, 0.6, 1.0);
        room.process(m.reverb, out, reverbWet);
    }
    return out;
}

}  // namespace

void finishEffect(Buffer& b, double rmsDb, double peakDb)
{
    dcBlock(b);
    const std::size_t n = b.size();
    // Exact silence at both ends: a short fade in (attacks already start at
    // zero; this only guards the first samples) and a longer fade out.
    const std::size_t in = std::min<std::size_t>(frames(0.0005), n / 2);
    const std::size_t out = std::min<std::size_t>(frames(0.004), n / 2);
    for (std::size_t i = 0; i < in; ++i) {
        const double g = smoothStep(static_cast<double>(i) / in);
        b.l[i] = static_cast<float>(b.l[i] * g);
        b.r[i] = static_cast<float>(b.r[i] * g);
    }
    for (std::size_t i = 0; i < out; ++i) {
        const double g = smoothStep(static_cast<double>(i) / out);
        b.l[n - 1 - i] = static_cast<float>(b.l[n - 1 - i] * g);
        b.r[n - 1 - i] = static_cast<float>(b.r[n - 1 - i] * g);
    }

    // Loudest 50 ms window, both channels.
    const std::size_t w = std::min(frames(0.05), n);
    double sum = 0.0, best = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        sum += double(b.l[i]) * b.l[i] + double(b.r[i]) * b.r[i];
        if (i >= w) sum -= double(b.l[i - w]) * b.l[i - w] + double(b.r[i - w]) * b.r[i - w];
        if (i + 1 >= w) best = std::max(best, sum);
    }
    const double rms = std::sqrt(best / (2.0 * w));
    const double peak = b.peak();
    if (rms <= 0.0 || peak <= 0.0) return;
    const double gain = std::min(dbToGain(rmsDb) / rms, dbToGain(peakDb) / peak);
    b.scale(gain);
}

// A soft tick: a tiny falling tone with a breath of click on top.
Buffer renderButton()
{
    const double total = 0.06;
    Mix m(frames(total));
    Rng rng(0xB077);
    Svf click;
    click.set(3500.0, 1.0);
    double phase = 0.0;
    for (std::size_t i = 0; i < m.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        phase += (700.0 + 900.0 * std::exp(-t / 0.008)) / kRate;
        const double amp = smoothStep(t / 0.0015) * std::exp(-t / 0.012);
        click.process(rng.bipolar());
        const double y = amp * (sine(phase) + 0.2 * sine(2.0 * phase)) +
                         0.3 * smoothStep(t / 0.001) * std::exp(-t / 0.002) * click.band;
        m.put(i, y, y, {});
    }
    Buffer b = mixDown(m, 0.0);
    finishEffect(b, -16.0, -3.0);
    return b;
}

// A light, bright blip: a quick upward chirp that settles on its note.
Buffer renderSelect()
{
    const double total = 0.12;
    Mix m(frames(total));
    double phase = 0.0;
    for (std::size_t i = 0; i < m.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double glide = smoothStep(t / 0.025);
        const double hz = 1046.5 + (1568.0 - 1046.5) * glide;  // C6 up to G6
        phase += hz / kRate;
        const double index = 0.8 * std::exp(-t / 0.03) / kTwoPi;
        const double amp = smoothStep(t / 0.003) * std::exp(-t / 0.045);
        const double y = amp * sine(phase + index * sine(2.0 * phase));
        m.put(i, y, y, {});
    }
    Buffer b = mixDown(m, 0.0);
    finishEffect(b, -15.0, -3.0);
    return b;
}

// A soft whoosh: band-passed noise sweeping upwards under a faint gliding
// tone, travelling from left to right.
Buffer renderMove()
{
    const double total = 0.2;
    Mix m(frames(total));
    Rng rng(0x30E);
    // Two band-passes in series: a narrower, airier band without hiss.
    Svf band, band2;
    double phase = 0.0;
    for (std::size_t i = 0; i < m.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double x = t / total;
        if ((i & 7) == 0) {
            const double hz = 500.0 * std::pow(2800.0 / 500.0, x);
            band.set(hz, 1.2);
            band2.set(hz, 1.2);
        }
        band.process(rng.bipolar());
        band2.process(band.band);
        phase += (330.0 * std::pow(2.0, x)) / kRate;
        // Swells quickly and trails off: the peak sits before the middle.
        const double amp = std::pow(std::sin(kPi * std::pow(x, 0.75)), 1.5);
        const double y = amp * (band2.band * 2.0 + 0.25 * sine(phase));
        double gl, gr;
        panGains(-0.4 + 0.8 * x, gl, gr);
        m.put(i, y * gl, y * gr, {});
    }
    Buffer b = mixDown(m, 0.0);
    finishEffect(b, -17.0, -3.0);
    return b;
}

// A satisfying chime: a rising F-major arpeggio of bells with a scatter of
// tiny glints in a small room.
Buffer renderRemove()
{
    const double total = 0.6;
    Mix m(frames(total));
    const Sends chime{1.0, 0.35, 0.0};
    const double notes[] = {77, 81, 84, 89};  // F5 A5 C6 F6
    for (int k = 0; k < 4; ++k) {
        const double at = 0.045 * k;
        bell(m, {at, 0.3, notes[k], 0.7 + 0.07 * k, -0.4 + 0.8 * k / 3.0}, chime, std::min(0.45, total - at));
    }
    Rng rng(0x5BA4C);
    const Sends sparkle{1.0, 0.5, 0.0};
    for (int k = 0; k < 12; ++k) {
        const double at = 0.08 + 0.3 * rng.uniform();
        const double hz = 3500.0 + 4500.0 * rng.uniform();
        glint(m, at, hz, 0.05 + 0.06 * rng.uniform(), rng.bipolar() * 0.8, sparkle);
    }
    Buffer b = mixDown(m, 0.8);
    // The room would ring past the end: fade the last 0.12 s smoothly.
    const std::size_t fade = frames(0.12);
    for (std::size_t i = 0; i < fade; ++i) {
        const double g = smoothStep(static_cast<double>(i) / fade);
        const std::size_t j = b.size() - 1 - i;
        b.l[j] = static_cast<float>(b.l[j] * g);
        b.r[j] = static_cast<float>(b.r[j] * g);
    }
    finishEffect(b, -14.0, -3.0);
    return b;
}

// A gentle "uh-uh": two rounded low bonks, the second lower.
Buffer renderCannotMove()
{
    const double total = 0.22;
    Mix m(frames(total));
    struct Bonk {
        double at, hz;
    };
    const Bonk bonks[] = {{0.0, 233.1}, {0.085, 174.6}};  // B flat 3, F3
    for (const Bonk& k : bonks) {
        OnePole warm;
        warm.setLowpass(1500.0);
        double phase = 0.0;
        const std::size_t start = frames(k.at);
        for (std::size_t i = start; i < m.size(); ++i) {
            const double t = static_cast<double>(i - start) / kRate;
            phase += k.hz * (1.0 + 0.15 * std::exp(-t / 0.015)) / kRate;
            // Softly saturated: a little warmth and buzz, no edge.
            const double shaped = std::tanh(1.8 * sine(phase)) / std::tanh(1.8);
            const double amp = smoothStep(t / 0.003) * std::exp(-t / 0.045);
            const double y = warm.lowpass(shaped) * amp;
            m.put(i, y, y, {});
        }
    }
    Buffer b = mixDown(m, 0.0);
    finishEffect(b, -15.0, -3.0);
    return b;
}

const std::vector<SoundEntry>& catalogue()
{
    static const std::vector<SoundEntry> entries = {
        {"button", "sound/button.wav", Kind::Effect, renderButton},
        {"select", "sound/select.wav", Kind::Effect, renderSelect},
        {"remove", "sound/remove.wav", Kind::Effect, renderRemove},
        {"move", "sound/move.wav", Kind::Effect, renderMove},
        {"cannotmove", "sound/cannotmove.wav", Kind::Effect, renderCannotMove},
        {"startmenu", "sound/startmenu.ogg", Kind::Music, renderMenuMusic},
        {"back", "sound/back.ogg", Kind::Music, renderGameMusic},
    };
    return entries;
}

}  // namespace synth

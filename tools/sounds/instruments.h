// The synthesiser's instruments. Each one renders a single note into a Mix:
// a dry bus plus the sends of the shared reverb and echo.
#pragma once

#include <cstdint>

#include "tools/sounds/dsp.h"

namespace synth {

// How much of an instrument goes dry and to the two room effects.
struct Sends {
    double dry = 1.0;
    double reverb = 0.0;
    double delay = 0.0;
};

struct Mix {
    Buffer dry, reverb, delay;
    explicit Mix(std::size_t n) : dry(n), reverb(n), delay(n) {}
    std::size_t size() const { return dry.size(); }
    void put(std::size_t i, double l, double r, const Sends& s)
    {
        dry.add(i, l * s.dry, r * s.dry);
        if (s.reverb != 0.0) reverb.add(i, l * s.reverb, r * s.reverb);
        if (s.delay != 0.0) delay.add(i, l * s.delay, r * s.delay);
    }
};

// One note: when it starts and how long its key is held (seconds), its pitch
// as a MIDI note number (fractions allowed), loudness 0..1 and place in the
// stereo field (-1 left .. +1 right).
struct Note {
    double time = 0.0;
    double length = 0.5;
    double pitch = 60.0;
    double velocity = 0.8;
    double pan = 0.0;
};

// Slow, airy pad: three detuned voices spread across the field, each through
// a low-pass that opens as the note swells.
void pad(Mix& mix, const Note& n, const Sends& s, double brightness = 1.0);

// Music-box / celesta bell: FM with a quickly fading metallic shimmer. Rings
// for `ring` seconds after the note's start regardless of its length.
void bell(Mix& mix, const Note& n, const Sends& s, double ring = 2.0);

// Electric piano: a 1:1 FM body with a short bright tine on top and a gentle
// stereo tremolo.
void electricPiano(Mix& mix, const Note& n, const Sends& s);

// Round bass: mostly fundamental; `bright` (0..1) lifts the upper harmonics
// so the line still carries on small speakers.
void softBass(Mix& mix, const Note& n, const Sends& s, double attack = 0.015, double bright = 0.0);

// Breathy, flute-like lead with delayed vibrato.
void softLead(Mix& mix, const Note& n, const Sends& s);

// Percussion. Noise sources are seeded from the hit time so every render is
// identical.
void kick(Mix& mix, double time, double velocity, const Sends& s);
void brushSnare(Mix& mix, double time, double velocity, double pan, const Sends& s);
void hat(Mix& mix, double time, double velocity, bool open, double pan, const Sends& s);
void shaker(Mix& mix, double time, double velocity, double pan, const Sends& s);

// A single tiny high sine ping, the grain of a sparkle.
void glint(Mix& mix, double time, double hz, double velocity, double pan, const Sends& s);

// Seed derived from a time and an extra tag.
std::uint64_t seedFor(double time, std::uint64_t tag);

}  // namespace synth

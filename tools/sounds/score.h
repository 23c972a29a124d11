// A tiny text notation for writing the music by hand:
//   pitches  "C4" (middle C, MIDI 60), "F#3", "Bb2"
//   phrases  "A5:1 F#5:.5 r:.5 C#6:2 | ...", each token a pitch (or r for a
//            rest) and its length in beats, one after the other; a bar line
//            | must fall exactly on a bar boundary
//   chords   "F#3 A3 C#4 E4"
#pragma once

#include <string_view>
#include <vector>

namespace synth {

struct Step {
    double beat = 0.0;   // start, in beats
    double beats = 1.0;  // length, in beats
    int pitch = 60;
};

// Throws std::invalid_argument on a malformed name, so a typo in the score
// stops the build instead of playing a wrong note.
int pitchOf(std::string_view name);

// The notes of a phrase starting at `startBeat`; rests advance time only.
// Throws std::invalid_argument when a bar's notes do not fill it exactly.
std::vector<Step> phrase(std::string_view text, double startBeat = 0.0, int beatsPerBar = 4);

std::vector<int> chord(std::string_view text);

}  // namespace synth

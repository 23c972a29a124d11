// The two music loops: the dreamy start-menu piece and the relaxed in-game
// groove. Each is written in beats and rendered once with room for its
// tails; whatever sounds past the loop end (pads, bells, echoes, the room) is
// then folded back onto the start, so the file repeats without a seam.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "tools/sounds/instruments.h"
#include "tools/sounds/score.h"
#include "tools/sounds/sounds.h"

namespace synth {

namespace {

struct Piece {
    int bpm;
    int beatsPerBar;
    int bars;
    double beatSeconds() const { return 60.0 / bpm; }
    // Chosen tempos make a beat a whole number of samples, so the loop is an
    // exact number of bars to the sample.
    std::size_t loopFrames() const { return static_cast<std::size_t>(bars) * beatsPerBar * 60 * kRate / bpm; }
};

// A chord of the progression: when, how long, the voicing and the bass note.
struct ChordSlot {
    double beat;
    double beats;
    const char* voicing;
    const char* bass;
};

// The piece being written: beats to seconds, plus small timing and velocity
// nuances from a fixed seed. Nuances only ever delay notes, so nothing
// starts before the loop does.
class Composer {
public:
    Composer(Mix& mix, const Piece& piece, std::uint64_t seed) : mix_(mix), piece_(piece), rng_(seed) {}

    double at(double beat, double lateMs = 0.0)
    {
        return beat * piece_.beatSeconds() + lateMs * 0.001 * rng_.uniform();
    }
    double seconds(double beats) const { return beats * piece_.beatSeconds(); }
    double vary(double v, double amount) { return v * (1.0 + amount * rng_.bipolar()); }
    Mix& mix() { return mix_; }

private:
    Mix& mix_;
    const Piece& piece_;
    Rng rng_;
};

struct Room {
    double size, damping, reverbWet;
    double delayBeats, delayFeedback, delayTone;
};

// Long enough for the longest ring, echo train and reverb to die away.
constexpr double kTailSeconds = 20.0;

Buffer renderLoop(const Piece& piece, const Room& room, void (*compose)(Composer&), std::uint64_t seed)
{
    const std::size_t loop = piece.loopFrames();
    Mix mix(loop + frames(kTailSeconds));
    Composer composer(mix, piece, seed);
    compose(composer);

    Buffer echo(mix.size());
    pingPongDelay(mix.delay, echo, room.delayBeats * piece.beatSeconds(), room.delayFeedback, room.delayTone, 1.0);
    mix.reverb.mixIn(echo, 0.5);
    Buffer out = mix.dry;
    out.mixIn(echo, 1.0);
    Reverb reverb(room.size, room.damping, 1.0);
    reverb.process(mix.reverb, out, room.reverbWet);
    dcBlock(out);

    // Every effect above is linear and time-invariant, so folding the tail
    // onto the start gives exactly what the loop sounds like when repeated.
    const double peakBefore = out.peak();
    double tailEnd = 0.0;
    for (std::size_t i = out.size() - frames(0.5); i < out.size(); ++i)
        tailEnd = std::max({tailEnd, double(std::fabs(out.l[i])), double(std::fabs(out.r[i]))});
    if (tailEnd > 1e-4 * peakBefore) throw std::runtime_error("music tail still sounding after the fold-back window");
    Buffer result(loop);
    for (std::size_t i = 0; i < out.size(); ++i) {
        result.l[i % loop] += out.l[i];
        result.r[i % loop] += out.r[i];
    }
    // About -3 dBFS at the loudest sample.
    const double peak = result.peak();
    if (peak > 0.0) result.scale(0.707 / peak);
    return result;
}

// A stretch of the piece: which bars of the base progression it plays
// (from `fromBar`, `bars` long) and how it is arranged.
template <typename Style>
struct Section {
    int fromBar;
    int bars;
    Style style;
};

// The chord slots of base bars [fromBar, fromBar + bars), moved so that they
// start at `startBeat`.
template <std::size_t N>
std::vector<ChordSlot> slotsFor(const ChordSlot (&base)[N], int fromBar, int bars, double startBeat)
{
    std::vector<ChordSlot> out;
    const double from = fromBar * 4.0, to = (fromBar + bars) * 4.0;
    for (const ChordSlot& c : base)
        if (c.beat >= from && c.beat < to) out.push_back({c.beat - from + startBeat, c.beats, c.voicing, c.bass});
    return out;
}

// The bars of a melody written from bar 0, moved to start at `startBeat`.
std::vector<Step> melodyAt(std::string_view text, double startBeat) { return phrase(text, startBeat); }

// ---------------------------------------------------------------- start menu
// D major, 70 beats a minute, 56 bars (3 min 12 s): the theme on a music box
// over pads and a harp; the same progression again with a second tune on a
// soft flute and a livelier harp; eight still bars of pads and sparkles; then
// the theme once more, fuller, flute and music box together, before the
// loop returns to the quiet start.

const Piece kMenuPiece{70, 4, 56};

const ChordSlot kMenuChords[] = {
    {0, 4, "F#3 A3 C#4 E4", "D2"},    // Dmaj9
    {4, 4, "F#3 A3 C#4 D4", "B2"},    // Bm9
    {8, 4, "F#3 A3 B3 D4", "G2"},     // Gmaj9
    {12, 2, "E3 G3 A3 D4", "A2"},     // A7sus4
    {14, 2, "E3 G3 A3 C#4", "A2"},    // A7
    {16, 4, "F#3 A3 C#4 E4", "F#2"},  // D/F#
    {20, 4, "G3 B3 D4 F#4", "E2"},    // Em9
    {24, 4, "G3 B3 D4 F#4", "G2"},    // Gmaj7
    {28, 2, "E3 A3 B3 D4", "A2"},     // Asus
    {30, 2, "E3 G3 A3 C#4", "A2"},    // A7
    {32, 4, "F#3 A3 B3 D4", "B2"},    // Bm7
    {36, 4, "E3 A3 C#4 F#4", "F#2"},  // F#m7
    {40, 4, "F#3 A3 B3 D4", "G2"},    // Gmaj9
    {44, 4, "F#3 A3 C#4 E4", "A2"},   // D/A
    {48, 4, "G3 B3 D4 F#4", "E2"},    // Em9
    {52, 4, "E3 A3 C#4 E4", "C#2"},   // A/C#
    {56, 4, "F#3 A3 B3 D4", "G2"},    // Gmaj9
    {60, 4, "E3 G3 A3 D4", "A2"},     // A7sus4, back to the top
};

constexpr std::string_view kMenuMelody =
    // question, answer
    "A5:1 F#5:.5 A5:.5 C#6:2 | B5:1.5 A5:.5 F#5:2 |"
    "D5:.5 F#5:.5 A5:.5 B5:.5 D6:1.5 C#6:.5 | B5:1 A5:1 E5:2 |"
    "A5:1 F#5:.5 A5:.5 E6:2 | D6:1.5 B5:.5 G5:2 |"
    "F#5:.5 G5:.5 B5:.5 D6:.5 F#6:1.5 E6:.5 | D6:1 C#6:.5 B5:.5 A5:2 |"
    // the second half climbs, then settles back towards the top
    "r:.5 F#5:.5 B5:.5 C#6:.5 D6:1 F#6:1 | E6:1.5 C#6:.5 A5:2 |"
    "r:.5 D5:.5 G5:.5 A5:.5 B5:1 D6:1 | C#6:1.5 A5:.5 F#5:2 |"
    "G5:1 B5:.5 D6:.5 E6:1 D6:1 | C#6:1.5 E6:.5 A5:2 |"
    "B5:1 A5:.5 F#5:.5 D5:1 A5:1 | E5:1.5 D5:.5 E5:2 |";

// The second tune: lower, in longer notes, for the flute.
constexpr std::string_view kMenuFluteTune =
    "F#5:2 E5:1 D5:1 | F#5:1.5 B4:.5 D5:2 | B4:1 D5:1 F#5:1 A5:1 | G5:2 E5:1 C#5:1 |"
    "D5:1 F#5:1 A5:1.5 G5:.5 | F#5:2 E5:1 B4:1 | D5:1.5 E5:.5 F#5:1 G5:1 | A5:3 r:1 |"
    "B5:1.5 A5:.5 F#5:1 D5:1 | C#5:2 E5:1 A5:1 | B5:1.5 A5:.5 F#5:1 D5:1 | F#5:2 A5:2 |"
    "G5:1 F#5:1 E5:1 B4:1 | E5:1.5 C#5:.5 A4:2 | B4:1 D5:1 F#5:1.5 E5:.5 | E5:2 r:2 |";

enum class MenuStyle { MusicBox, Flute, Still, Full };

const Section<MenuStyle> kMenuForm[] = {
    {0, 16, MenuStyle::MusicBox},
    {0, 16, MenuStyle::Flute},
    {0, 8, MenuStyle::Still},
    {0, 16, MenuStyle::Full},
};

void composeMenu(Composer& p)
{
    const Sends padSends{0.6, 0.8, 0.0};
    const Sends bassSends{0.9, 0.12, 0.0};
    const Sends bellSends{0.7, 0.45, 0.35};
    const Sends harpSends{0.45, 0.7, 0.15};
    const Sends fluteSends{0.8, 0.45, 0.2};
    const Sends glintSends{0.4, 0.9, 0.5};

    double start = 0.0;
    for (const auto& section : kMenuForm) {
        const MenuStyle style = section.style;
        // Dynamics: the still bars drop back, the last theme opens up.
        const double level = style == MenuStyle::Still ? 0.7 : style == MenuStyle::Full ? 1.1 : 1.0;
        for (const ChordSlot& c : slotsFor(kMenuChords, section.fromBar, section.bars, start)) {
            const double local = c.beat - start;
            const std::vector<int> notes = chord(c.voicing);
            const double brightness = style == MenuStyle::Still ? 0.6 : 0.8;
            for (std::size_t k = 0; k < notes.size(); ++k) {
                const double pan = -0.35 + 0.7 * static_cast<double>(k) / (notes.size() - 1);
                pad(p.mix(), {p.at(c.beat, 20.0), p.seconds(c.beats), double(notes[k]), 0.55 * level, pan}, padSends,
                    brightness);
            }
            softBass(p.mix(),
                     {p.at(c.beat, 10.0), p.seconds(c.beats) - 0.1, double(pitchOf(c.bass)),
                      0.55 * std::min(level, 1.0), 0.0},
                     bassSends, 0.08, 0.3);

            if (style == MenuStyle::Still) {
                // Sparkles instead of the harp: a few high pings from the chord.
                for (int k = 0; k < static_cast<int>(c.beats); ++k) {
                    const double hz = 440.0 * std::pow(2.0, (notes[(k * 3) % notes.size()] + 24 - 69) / 12.0);
                    glint(p.mix(), p.at(c.beat + k + 0.5, 30.0), hz, p.vary(0.22, 0.2), (k % 2) ? 0.6 : -0.6,
                          glintSends);
                }
                continue;
            }
            // Harp: quarter notes through the chord in the theme's first
            // half, eighths in its second and all through the flute's tune.
            const bool eighths = style == MenuStyle::Flute || local >= 32;
            const double step = eighths ? 0.5 : 1.0;
            static const int kOrderQuarter[] = {0, 2, 1, 3};
            static const int kOrderEighth[] = {0, 1, 2, 3, 2, 1, 3, 2};
            static const int kOrderFlute[] = {0, 2, 3, 1, 2, 3, 1, 2};
            const int count = static_cast<int>(c.beats / step);
            for (int k = 0; k < count; ++k) {
                const int idx = style == MenuStyle::Flute ? kOrderFlute[k % 8]
                                : eighths                 ? kOrderEighth[k % 8]
                                                          : kOrderQuarter[k % 4];
                const double pitch = notes[idx % notes.size()] + 12;
                const double vel = p.vary(k == 0 ? 0.32 : 0.24, 0.1) * level;
                bell(p.mix(), {p.at(c.beat + k * step, 8.0), 0.2, pitch, vel, (k % 2) ? 0.45 : -0.45}, harpSends, 1.4);
            }
        }

        if (style == MenuStyle::MusicBox || style == MenuStyle::Full) {
            for (const Step& s : melodyAt(kMenuMelody, start)) {
                const bool downbeat = std::fmod(s.beat - start, 4.0) == 0.0;
                const double vel = p.vary(downbeat ? 0.85 : 0.72, 0.06) * std::min(level, 1.0);
                bell(p.mix(), {p.at(s.beat, 8.0), p.seconds(s.beats), double(s.pitch), vel, 0.1}, bellSends, 2.8);
                if (style == MenuStyle::Full)
                    softLead(p.mix(),
                             {p.at(s.beat, 6.0), p.seconds(s.beats) * 0.95, double(s.pitch - 12), vel * 0.55, -0.15},
                             fluteSends);
            }
        } else if (style == MenuStyle::Flute) {
            for (const Step& s : melodyAt(kMenuFluteTune, start)) {
                const double vel = p.vary(0.62, 0.05);
                softLead(p.mix(), {p.at(s.beat, 6.0), p.seconds(s.beats) * 0.95, double(s.pitch), vel, -0.1},
                         fluteSends);
            }
        }
        start += section.bars * 4.0;
    }
}

// ---------------------------------------------------------------------- game
// F major, 90 beats a minute, 68 bars (3 min 1 s): electric piano chords, a
// plucked bass, soft drums. Four bars of the groove alone, the tune on a
// breathy lead, four bars where it rests, a second tune on bells with busier
// drums, eight bars of pads without drums, the first tune again doubled by
// the bells, and four resting bars that lead back to the top.

const Piece kGamePiece{90, 4, 68};

const ChordSlot kGameChords[] = {
    {0, 4, "A3 C4 E4 G4", "F2"},      // Fmaj9
    {4, 4, "G3 C4 E4 A4", "A2"},      // Am7
    {8, 4, "A3 C4 D4 F4", "Bb2"},     // Bbmaj9
    {12, 4, "Bb3 D4 F4 G4", "C2"},    // C9sus4
    {16, 4, "A3 C4 E4 G4", "F2"},     // Fmaj9
    {20, 4, "F3 A3 C4 E4", "D2"},     // Dm9
    {24, 4, "Bb3 D4 F4 A4", "G2"},    // Gm9
    {28, 2, "Bb3 D4 F4 G4", "C2"},    // C9sus4
    {30, 2, "Bb3 E4 A4", "C2"},       // C13
    {32, 4, "A3 C4 D4 F4", "Bb2"},    // Bbmaj9
    {36, 4, "G3 C4 E4", "A2"},        // Am7
    {40, 4, "F3 Bb3 D4 G4", "G2"},    // Gm7
    {44, 4, "A3 C4 E4 G4", "F2"},     // Fmaj9
    {48, 4, "A3 C4 D4 F4", "Bb2"},    // Bbmaj9
    {52, 2, "G3 C4 E4", "A2"},        // Am7
    {54, 2, "F#3 C4 E4 A4", "D2"},    // D9
    {56, 4, "Bb3 D4 F4 A4", "G2"},    // Gm9
    {60, 4, "Bb3 D4 F4 G4", "C2"},    // C9sus4
    {64, 4, "A3 C4 E4 G4", "F2"},     // Fmaj9
    {68, 4, "G3 Bb3 D4 F4", "Eb2"},   // Ebmaj9
    {72, 4, "G3 Bb3 Db4 F4", "Bb2"},  // Bbm6
    {76, 4, "Bb3 D4 F4 G4", "C2"},    // C9sus4, back to the top
};

constexpr std::string_view kGameMelody =
    "r:1 C5:.5 D5:.5 E5:1 G5:1 | E5:1.5 D5:.5 C5:1 r:1 |"
    "r:1 D5:.5 F5:.5 A5:1 G5:.5 F5:.5 | G5:1.5 F5:.5 D5:1 r:1 |"
    "r:1 C5:.5 D5:.5 E5:1 A5:1 | G5:1 F5:.5 E5:.5 D5:1 C5:1 |"
    "r:.5 Bb4:.5 D5:.5 F5:.5 A5:1.5 G5:.5 | G5:1 F5:1 E5:2 |"
    "A5:1.5 F5:.5 D5:1 F5:1 | E5:1.5 C5:.5 A4:1 r:1 |"
    "r:.5 D5:.5 F5:.5 G5:.5 Bb5:1 A5:.5 G5:.5 | A5:1.5 G5:.5 E5:2 |"
    "r:1 F5:.5 G5:.5 A5:1 C6:1 | C6:1 A5:1 F#5:1 A5:1 |"
    "G5:1.5 A5:.5 F5:1 D5:1 | D5:1 C5:1 r:2 |";

// The second tune, for the bells: higher, sparser, off the beat.
constexpr std::string_view kGameBellTune =
    "A5:1.5 G5:.5 E5:1 C5:1 | E5:1.5 G5:.5 A5:2 | r:.5 F5:.5 D5:.5 C5:.5 D5:2 |"
    "G5:1.5 F5:.5 C5:2 | A5:1 C6:1 G5:1.5 E5:.5 | F5:1.5 E5:.5 D5:1 A4:1 |"
    "Bb4:1 D5:1 F5:1 A5:1 | G5:2 E5:2 | F5:1.5 D5:.5 A5:2 | G5:1 E5:1 C5:2 |"
    "D5:.5 F5:.5 Bb5:1 A5:1 G5:1 | A5:3 r:1 | r:.5 C6:.5 A5:.5 F5:.5 D5:2 |"
    "E5:2 F#5:2 | G5:1 Bb5:1 A5:1 F5:1 | G5:2 r:2 |";

enum class GameStyle { Intro, Lead, Rest, Bells, Pads, Both };

const Section<GameStyle> kGameForm[] = {
    {0, 4, GameStyle::Intro}, {0, 16, GameStyle::Lead}, {16, 4, GameStyle::Rest}, {0, 16, GameStyle::Bells},
    {0, 8, GameStyle::Pads},  {0, 16, GameStyle::Both}, {16, 4, GameStyle::Rest},
};

// Comping rhythms for the piano, as (beat, length) pairs within a bar.
struct Hit {
    double beat, beats;
};
const std::vector<Hit> kCompA = {{0, 1.4}, {2.5, 1.4}};
const std::vector<Hit> kCompB = {{0, 0.9}, {1.5, 0.4}, {2.5, 1.3}};
const std::vector<Hit> kCompC = {{0, 2.9}, {3.5, 0.45}};
const std::vector<Hit> kCompHalf = {{0, 1.4}, {1.5, 0.45}};
const std::vector<Hit> kCompRest = {{0, 3.8}};

void composeGame(Composer& p)
{
    const Sends keysSends{0.85, 0.3, 0.0};
    const Sends bassSends{1.0, 0.05, 0.0};
    const Sends leadSends{0.8, 0.35, 0.28};
    const Sends bellSends{0.6, 0.4, 0.35};
    const Sends padSends{0.6, 0.8, 0.0};
    const Sends kickSends{1.0, 0.04, 0.0};
    const Sends snareSends{0.8, 0.4, 0.0};
    const Sends hatSends{0.9, 0.12, 0.0};

    double start = 0.0;
    for (const auto& section : kGameForm) {
        const GameStyle style = section.style;
        const bool calm = style == GameStyle::Rest || style == GameStyle::Pads;
        for (const ChordSlot& c : slotsFor(kGameChords, section.fromBar, section.bars, start)) {
            const int bar = static_cast<int>(c.beat - start) / 4;
            const std::vector<int> notes = chord(c.voicing);
            if (style == GameStyle::Pads) {
                for (std::size_t k = 0; k < notes.size(); ++k) {
                    const double pan = -0.4 + 0.8 * static_cast<double>(k) / (notes.size() - 1);
                    pad(p.mix(), {p.at(c.beat, 20.0), p.seconds(c.beats), double(notes[k]), 0.5, pan}, padSends, 0.7);
                }
            } else {
                const std::vector<Hit>& comp = style == GameStyle::Rest    ? kCompRest
                                               : c.beats < 4               ? kCompHalf
                                               : style == GameStyle::Bells ? (bar % 2 ? kCompC : kCompA)
                                               : bar < 8                   ? (bar % 2 ? kCompB : kCompA)
                                                                           : (bar % 2 ? kCompC : kCompB);
                const double level = style == GameStyle::Intro ? 0.85 : 1.0;
                for (const Hit& h : comp) {
                    const double vel = p.vary(h.beat == 0 ? 0.62 : 0.5, 0.08) * level;
                    for (std::size_t k = 0; k < notes.size(); ++k) {
                        // A slight upward roll, the top voice a little louder.
                        const double when = p.at(c.beat + h.beat) + 0.006 * k;
                        const double v = vel * (k + 1 == notes.size() ? 1.08 : 0.95);
                        const double pan = -0.25 + 0.5 * static_cast<double>(k) / (notes.size() - 1);
                        electricPiano(p.mix(), {when, p.seconds(h.beats), double(notes[k]), v, pan}, keysSends);
                    }
                }
            }

            // Bass: root, a push on the "and" of two, the fifth and an octave pop.
            const double root = pitchOf(c.bass);
            struct B {
                double beat, beats, interval, vel;
            };
            static const std::vector<B> kGroove = {
                {0, 1.4, 0, 0.85}, {1.5, 0.45, 0, 0.6}, {2.5, 0.45, 7, 0.65}, {3.5, 0.4, 12, 0.5}};
            static const std::vector<B> kHalf = {{0, 1.4, 0, 0.85}, {1.5, 0.45, 0, 0.6}};
            static const std::vector<B> kLong = {{0, 3.7, 0, 0.75}};
            const std::vector<B>& line = calm ? kLong : c.beats < 4 ? kHalf : kGroove;
            for (const B& b : line)
                softBass(p.mix(),
                         {p.at(c.beat + b.beat, 6.0), calm ? p.seconds(c.beats) - 0.1 : p.seconds(b.beats),
                          root + b.interval, p.vary(b.vel * 0.6, 0.05), 0.0},
                         bassSends, 0.012, 0.7);
        }

        // Drums, bar by bar.
        for (int k = 0; k < section.bars; ++k) {
            const double b0 = start + k * 4.0;
            const bool phraseEnd = k % 4 == 3;
            if (style == GameStyle::Pads) {
                // Only a soft pulse on the hats; the last bar picks up again.
                for (int e = 0; e < 4; ++e)
                    hat(p.mix(), p.at(b0 + e + 0.5, 5.0), p.vary(0.22, 0.12), false, 0.25, hatSends);
                if (k == section.bars - 1) {
                    brushSnare(p.mix(), p.at(b0 + 3, 6.0), 0.3, 0.1, snareSends);
                    brushSnare(p.mix(), p.at(b0 + 3.5, 6.0), 0.4, 0.1, snareSends);
                }
                continue;
            }
            const bool rest = style == GameStyle::Rest;
            kick(p.mix(), p.at(b0, 4.0), rest ? 0.7 : 0.9, kickSends);
            if (!rest) {
                kick(p.mix(), p.at(b0 + 2.5, 4.0), 0.7, kickSends);
                if (phraseEnd) kick(p.mix(), p.at(b0 + 3.75, 4.0), 0.4, kickSends);
                brushSnare(p.mix(), p.at(b0 + 1, 6.0), p.vary(0.55, 0.05), 0.1, snareSends);
                brushSnare(p.mix(), p.at(b0 + 3, 6.0), p.vary(0.55, 0.05), 0.1, snareSends);
                if (k % 2 == 1) brushSnare(p.mix(), p.at(b0 + 3.75, 6.0), 0.15, 0.1, snareSends);
            } else if (k == section.bars - 1) {
                // A soft pick-up into what follows.
                brushSnare(p.mix(), p.at(b0 + 3, 6.0), 0.3, 0.1, snareSends);
                brushSnare(p.mix(), p.at(b0 + 3.5, 6.0), 0.4, 0.1, snareSends);
            }
            for (int e = 0; e < 8; ++e) {
                const bool off = e % 2 == 1;
                // Lightly swung eighths.
                const double beat = b0 + e * 0.5 + (off ? 0.06 : 0.0);
                const bool open = phraseEnd && e == 7 && !rest;
                const double vel = p.vary((off ? 0.32 : 0.5) * (rest ? 0.7 : 1.0), 0.12);
                hat(p.mix(), p.at(beat, 5.0), vel, open, 0.25, hatSends);
            }
            const bool shake =
                style == GameStyle::Bells || ((style == GameStyle::Lead || style == GameStyle::Both) && k >= 8);
            if (shake) {
                for (int s = 0; s < 16; ++s) {
                    const double beat = b0 + s * 0.25 + (s % 2 ? 0.03 : 0.0);
                    shaker(p.mix(), p.at(beat, 4.0), p.vary(s % 4 == 2 ? 0.24 : 0.15, 0.15), -0.4, hatSends);
                }
            }
        }

        if (style == GameStyle::Lead || style == GameStyle::Both) {
            for (const Step& s : melodyAt(kGameMelody, start)) {
                const bool strong = std::fmod(s.beat - start, 2.0) == 0.0;
                const double vel = p.vary(strong ? 0.64 : 0.56, 0.05);
                softLead(p.mix(), {p.at(s.beat, 6.0), p.seconds(s.beats) * 0.92, double(s.pitch), vel, 0.12},
                         leadSends);
                if (style == GameStyle::Both)
                    bell(p.mix(), {p.at(s.beat, 6.0), p.seconds(s.beats), double(s.pitch + 12), vel * 0.4, -0.2},
                         bellSends, 1.6);
            }
        } else if (style == GameStyle::Bells) {
            for (const Step& s : melodyAt(kGameBellTune, start)) {
                const double vel = p.vary(0.6, 0.06);
                bell(p.mix(), {p.at(s.beat, 6.0), p.seconds(s.beats), double(s.pitch), vel, 0.15}, bellSends, 2.0);
            }
        }
        start += section.bars * 4.0;
    }
}

}  // namespace

Buffer renderMenuMusic()
{
    const Room room{0.85, 0.5, 1.6, 0.75, 0.4, 3000.0};
    return renderLoop(kMenuPiece, room, composeMenu, 0x3E1A);
}

Buffer renderGameMusic()
{
    const Room room{0.6, 0.5, 2.5, 0.75, 0.3, 3500.0};
    return renderLoop(kGamePiece, room, composeGame, 0x6A3E);
}

}  // namespace synth

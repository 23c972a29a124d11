/*
 * Turns hand-written score text into timed notes and chords. Both parsers split their text with
 * the same tokenizer and resolve note names through pitchOf, so a misspelt note fails alike in
 * either. Tokens are views into the caller's text, which must outlive them. Malformed input throws
 * std::invalid_argument quoting the offending text.
 */
#include "tools/sounds/score.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace synth {

namespace {

// Splits on spaces and newlines; a bar line '|' is a token of its own.
std::vector<std::string_view> tokens(std::string_view text)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\n') {
            ++i;
        } else if (text[i] == '|') {
            out.push_back(text.substr(i++, 1));
        } else {
            std::size_t j = i;
            while (j < text.size() && text[j] != ' ' && text[j] != '\n' && text[j] != '|') ++j;
            out.push_back(text.substr(i, j - i));
            i = j;
        }
    }
    return out;
}

[[noreturn]] void bad(const std::string& what, std::string_view token)
{
    throw std::invalid_argument(what + ": '" + std::string(token) + "'");
}

}  // namespace

int pitchOf(std::string_view name)
{
    static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') bad("bad pitch", name);
    int pitch = kSemitone[name[0] - 'A'];
    std::size_t i = 1;
    if (name[i] == '#') {
        ++pitch;
        ++i;
    } else if (name[i] == 'b') {
        --pitch;
        ++i;
    }
    // The length test comes first, so "C#" with no octave is rejected before name[2] is read.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') bad("bad octave", name);
    const int octave = name[i] - '0';
    // Bb2 gives 11 - 1 = 10, then 12 * 3 + 10 = 46. An accidental leaves the octave term alone, so
    // Cb4 is 59.
    return 12 * (octave + 1) + pitch;
}

std::vector<Step> phrase(std::string_view text, double startBeat, int beatsPerBar)
{
    std::vector<Step> steps;
    double beat = startBeat;
    int bar = 1;
    for (std::string_view tok : tokens(text)) {
        if (tok == "|") {
            // Counted from startBeat with exact equality: lengths such as .5 and .25 sum exactly,
            // while tenths can drift.
            if (beat - startBeat != double(bar) * beatsPerBar)
                bad("bar " + std::to_string(bar) + " does not add up to " + std::to_string(beatsPerBar) +
                        " beats, before",
                    text.substr(0, static_cast<std::size_t>(tok.data() - text.data())));
            ++bar;
            continue;
        }
        const std::size_t colon = tok.find(':');
        if (colon == std::string_view::npos) bad("missing length", tok);
        const std::string len(tok.substr(colon + 1));
        char* end = nullptr;
        const double beats = std::strtod(len.c_str(), &end);
        // The negated test also rejects NaN, and *end catches trailing characters as in "1x".
        if (len.empty() || *end != '\0' || !(beats > 0.0)) bad("bad length", tok);
        const std::string_view what = tok.substr(0, colon);
        if (what != "r") steps.push_back({beat, beats, pitchOf(what)});
        beat += beats;
    }
    return steps;
}

std::vector<int> chord(std::string_view text)
{
    // A rest is an error here, since pitchOf rejects "r".
    std::vector<int> notes;
    for (std::string_view tok : tokens(text))
        if (tok != "|") notes.push_back(pitchOf(tok));
    return notes;
}

}  // namespace synth

// The synthesised sounds in the built game folder: they open, have sane
// lengths and levels, effects start and end in silence, and the music loops
// without a click or a jump in level.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <ostream>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include "support/test_paths.h"

namespace {

struct Audio {
    int rate = 0;
    int channels = 0;
    int format = 0;
    std::vector<std::vector<float>> ch;  // one vector per channel
    std::size_t frames() const { return ch.empty() ? 0 : ch[0].size(); }
    double seconds() const { return rate ? double(frames()) / rate : 0.0; }
};

std::string soundPath(const std::string& file) { return std::string(test_paths::kGameDir) + "/sound/" + file; }

// Reads a file through libsndfile, as the game's audio layer does.
bool load(const std::string& path, Audio& out)
{
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return false;
    out.rate = info.samplerate;
    out.channels = info.channels;
    out.format = info.format;
    std::vector<float> interleaved(static_cast<std::size_t>(info.frames) * info.channels);
    const sf_count_t got = sf_readf_float(f, interleaved.data(), info.frames);
    sf_close(f);
    if (got != info.frames) return false;
    out.ch.assign(info.channels, std::vector<float>(static_cast<std::size_t>(got)));
    for (sf_count_t i = 0; i < got; ++i)
        for (int c = 0; c < info.channels; ++c) out.ch[c][i] = interleaved[i * info.channels + c];
    return true;
}

double toDb(double v) { return 20.0 * std::log10(std::max(v, 1e-12)); }

double peakOf(const Audio& a)
{
    double p = 0.0;
    for (const auto& c : a.ch)
        for (float s : c) p = std::max(p, double(std::fabs(s)));
    return p;
}

double rmsOf(const Audio& a, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (const auto& c : a.ch)
        for (std::size_t i = from; i < to; ++i) sum += double(c[i]) * c[i];
    return std::sqrt(sum / (double(to - from) * a.ch.size()));
}

// RMS of the loudest 50 ms: how loud a short effect sounds.
double loudestWindowRms(const Audio& a)
{
    const std::size_t w = std::min<std::size_t>(a.rate / 20, a.frames());
    double best = 0.0;
    for (std::size_t i = 0; i + w <= a.frames(); i += w / 10 + 1) best = std::max(best, rmsOf(a, i, i + w));
    return best;
}

struct SoundCase {
    const char* file;
    bool music;
    double minSeconds, maxSeconds;
};

// Test listings name the file rather than dumping the struct's bytes.
void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.file; }

const SoundCase kSounds[] = {
    {"button.wav", false, 0.03, 0.15}, {"select.wav", false, 0.06, 0.25},   {"remove.wav", false, 0.3, 1.0},
    {"move.wav", false, 0.1, 0.4},     {"cannotmove.wav", false, 0.1, 0.4}, {"startmenu.ogg", true, 180.0, 240.0},
    {"back.ogg", true, 180.0, 240.0},
};

class SoundFile : public ::testing::TestWithParam<SoundCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(load(soundPath(GetParam().file), audio))
            << soundPath(GetParam().file) << " is missing or unreadable: " << sf_strerror(nullptr);
    }
    Audio audio;
};

TEST_P(SoundFile, HasTheFormatAndLengthTheGameExpects)
{
    const SoundCase& c = GetParam();
    EXPECT_EQ(audio.rate, 44100);
    EXPECT_TRUE(audio.channels == 1 || audio.channels == 2) << audio.channels;
    if (c.music) {
        EXPECT_EQ(audio.format & SF_FORMAT_TYPEMASK, SF_FORMAT_OGG);
        EXPECT_EQ(audio.format & SF_FORMAT_SUBMASK, SF_FORMAT_VORBIS);
        EXPECT_EQ(audio.channels, 2);
    } else {
        EXPECT_EQ(audio.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV);
        EXPECT_EQ(audio.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
    }
    EXPECT_GE(audio.seconds(), c.minSeconds);
    EXPECT_LE(audio.seconds(), c.maxSeconds);
}

TEST_P(SoundFile, IsAudibleWithHeadroomAndNoDcOffset)
{
    const double peak = peakOf(audio);
    // Clearly audible, yet below full scale: nothing clips, even after the
    // lossy encoder's small overshoots.
    EXPECT_GT(toDb(peak), -12.0);
    EXPECT_LT(toDb(peak), -1.0);
    for (int c = 0; c < audio.channels; ++c) {
        double mean = 0.0;
        for (float s : audio.ch[c]) mean += s;
        mean /= double(audio.frames());
        EXPECT_LT(std::fabs(mean), 0.002) << "channel " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(AllSounds, SoundFile, ::testing::ValuesIn(kSounds), [](const auto& info) {
    std::string n = info.param.file;
    return n.substr(0, n.find('.'));
});

class Effect : public SoundFile {};

// Effects fade in and out: a sound that starts or stops on a non-zero
// sample clicks every time it is played.
TEST_P(Effect, StartsAndEndsInSilence)
{
    const std::size_t n = audio.frames();
    const std::size_t edge = audio.rate / 1000;   // 1 ms
    const std::size_t onset = audio.rate / 4000;  // a quarter of that
    ASSERT_GT(n, 4 * edge);
    const double peak = peakOf(audio);
    for (int c = 0; c < audio.channels; ++c) {
        const auto& s = audio.ch[c];
        EXPECT_LE(std::fabs(s.front()), 2.0 / 32768) << "channel " << c;
        EXPECT_LE(std::fabs(s.back()), 2.0 / 32768) << "channel " << c;
        double head = 0.0, tail = 0.0;
        for (std::size_t i = 0; i < edge; ++i) {
            if (i < onset) head = std::max(head, double(std::fabs(s[i])));
            tail = std::max(tail, double(std::fabs(s[n - 1 - i])));
        }
        EXPECT_LT(tail, 0.05 * peak) << "channel " << c << ": still sounding when cut off";
        EXPECT_LT(head, 0.5 * peak) << "channel " << c << ": starts abruptly";
    }
}

INSTANTIATE_TEST_SUITE_P(AllEffects, Effect,
                         ::testing::Values(kSounds[0], kSounds[1], kSounds[2], kSounds[3], kSounds[4]),
                         [](const auto& info) {
                             std::string n = info.param.file;
                             return n.substr(0, n.find('.'));
                         });

// Largest sample step and largest change of step (second difference) in
// [from, to) of one channel.
struct Roughness {
    double step = 0.0, bend = 0.0;
};

Roughness roughness(const std::vector<float>& s, std::size_t from, std::size_t to)
{
    Roughness r;
    for (std::size_t i = from + 1; i < to; ++i) {
        r.step = std::max(r.step, double(std::fabs(s[i] - s[i - 1])));
        if (i >= from + 2) r.bend = std::max(r.bend, double(std::fabs(s[i] - 2.0f * s[i - 1] + s[i - 2])));
    }
    return r;
}

// Checks the join of `s` played after itself: the step and the bend across
// the seam must look like those just before and just after it.
::testing::AssertionResult loopsSmoothly(const std::vector<float>& s)
{
    const std::size_t n = s.size();
    const std::size_t w = 4096;
    if (n < 4 * w) return ::testing::AssertionFailure() << "too short";
    const Roughness before = roughness(s, n - w, n);
    const Roughness after = roughness(s, 0, w);
    const double step = std::fabs(s[0] - s[n - 1]);
    const double bendIn = std::fabs(s[0] - 2.0 * s[n - 1] + s[n - 2]);
    const double bendOut = std::fabs(s[1] - 2.0 * s[0] + s[n - 1]);
    const double stepLimit = std::max(before.step, after.step);
    const double bendLimit = std::max(before.bend, after.bend);
    if (step > stepLimit || std::max(bendIn, bendOut) > bendLimit)
        return ::testing::AssertionFailure() << "seam step " << step << " (nearby up to " << stepLimit << "), bend "
                                             << std::max(bendIn, bendOut) << " (nearby up to " << bendLimit << ")";
    return ::testing::AssertionSuccess();
}

class Music : public SoundFile {};

TEST_P(Music, LoopsWithoutAClick)
{
    for (int c = 0; c < audio.channels; ++c) EXPECT_TRUE(loopsSmoothly(audio.ch[c])) << "channel " << c;
}

// No silent stretch anywhere: every two seconds has music in it.
TEST_P(Music, HasNoGaps)
{
    const std::size_t w = 2 * audio.rate;
    for (std::size_t i = 0; i + w <= audio.frames(); i += w)
        EXPECT_GT(toDb(rmsOf(audio, i, i + w)), -35.0) << "at " << double(i) / audio.rate << " s";
}

// A long piece must not sit at one level: its sections rise and fall. The
// loudest and quietest eight-second stretches differ clearly.
TEST_P(Music, HasSectionsOfDifferentLoudness)
{
    const std::size_t w = 8 * audio.rate;
    double loudest = -200.0, quietest = 0.0;
    for (std::size_t i = 0; i + w <= audio.frames(); i += w / 2) {
        const double level = toDb(rmsOf(audio, i, i + w));
        loudest = std::max(loudest, level);
        quietest = std::min(quietest, level);
    }
    EXPECT_GT(loudest - quietest, 3.0) << "loudest " << loudest << " dB, quietest " << quietest;
}

// Effects are heard over the music without jumping out of it.
TEST_P(Music, SitsInBalanceWithTheEffects)
{
    const double music = toDb(rmsOf(audio, 0, audio.frames()));
    for (int k = 0; k < 5; ++k) {
        Audio effect;
        ASSERT_TRUE(load(soundPath(kSounds[k].file), effect)) << kSounds[k].file;
        const double level = toDb(loudestWindowRms(effect));
        EXPECT_GT(level, music - 6.0) << kSounds[k].file << " is drowned by the music";
        EXPECT_LT(level, music + 10.0) << kSounds[k].file << " is much louder than the music";
    }
}

INSTANTIATE_TEST_SUITE_P(AllMusic, Music, ::testing::Values(kSounds[5], kSounds[6]), [](const auto& info) {
    std::string n = info.param.file;
    return n.substr(0, n.find('.'));
});

// The seam check itself must notice a join that does not follow: a stretch
// of a track whose last sample is far from its first.
TEST(LoopCheck, FlagsAJoinThatDoesNotFollow)
{
    Audio audio;
    ASSERT_TRUE(load(soundPath("back.ogg"), audio));
    const auto& s = audio.ch[0];
    const Roughness whole = roughness(s, 0, s.size());
    const std::size_t from = s.size() / 3;
    std::size_t to = from + 20000;
    while (to < s.size() && std::fabs(s[to - 1] - s[from]) < 1.5 * whole.step) ++to;
    ASSERT_LT(to, s.size()) << "no suitable end point";
    EXPECT_FALSE(loopsSmoothly(std::vector<float>(s.begin() + from, s.begin() + to)));
}

}  // namespace

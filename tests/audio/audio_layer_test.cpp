// The audio layer: sample sources, whole and streamed output streams, heard
// through the wave back end.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "audio/wave_capture.h"
#include "platform/audio.h"

using namespace wavetest;

namespace {

constexpr int kRate = 44100;

std::string Scratch(const std::string& name) { return ScratchDir() + "/" + name; }

struct FormatCase {
    const char* name;
    FileKind kind;
    int rate;
    int channels;
    double tolerance;  // per sample, against the tone written
};

void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }

class SampleSourceFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(SampleSourceFormat, RecognisedFromContentsAndDecoded)
{
    const FormatCase& c = GetParam();
    // The name says nothing about the format.
    std::string path = Scratch(std::string("tone-") + c.name + ".dat");
    ASSERT_TRUE(WriteTone(path, c.kind, {{440.0, 0.25, 0.5}}, c.rate, c.channels));

    audio::SampleSourcePtr source = audio::OpenSampleSource(path.c_str());
    ASSERT_TRUE(source);
    EXPECT_EQ(source->getChannelCount(), c.channels);
    EXPECT_EQ(source->getSampleRate(), c.rate);
    EXPECT_EQ(source->getLength(), static_cast<int>(std::lround(0.25 * c.rate)));

    // The middle of the tone, after a seek: the codec's start-up is behind.
    const int from = c.rate / 10;
    const int count = 512;
    source->setPosition(from);
    EXPECT_EQ(source->getPosition(), from);
    std::vector<short> frames(static_cast<size_t>(count) * c.channels);
    ASSERT_EQ(source->read(count, frames.data()), count);
    EXPECT_EQ(source->getPosition(), from + count);
    double worst = 0.0;
    for (int i = 0; i < count; ++i) {
        double expected = 0.5 * std::sin(2.0 * M_PI * 440.0 * (from + i) / c.rate);
        for (int ch = 0; ch < c.channels; ++ch)
            worst = std::max(worst, std::fabs(frames[static_cast<size_t>(i) * c.channels + ch] / 32768.0 - expected));
    }
    EXPECT_LT(worst, c.tolerance);

    // Reading runs out exactly at the end.
    source->setPosition(source->getLength() - 10);
    EXPECT_EQ(source->read(count, frames.data()), 10);
    EXPECT_EQ(source->read(count, frames.data()), 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, SampleSourceFormat,
                         ::testing::Values(FormatCase{"wav", FileKind::Wav, 44100, 1, 0.001},
                                           FormatCase{"wav-stereo-22k", FileKind::Wav, 22050, 2, 0.001},
                                           FormatCase{"flac", FileKind::Flac, 48000, 2, 0.001},
                                           FormatCase{"ogg", FileKind::Ogg, 44100, 2, 0.05}),
                         [](const ::testing::TestParamInfo<FormatCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

TEST(SampleSource, UnreadableFilesGiveNothing)
{
    std::string text = Scratch("not-audio.wav");
    std::ofstream(text) << "RIFF, but not really a sound file\n";
    std::string empty = Scratch("empty.ogg");
    std::ofstream(empty).close();
    // A valid header with no frames at all.
    std::string silent = Scratch("no-frames.wav");
    ASSERT_TRUE(WriteTone(silent, FileKind::Wav, {}));

    for (const std::string& path : {Scratch("missing.wav"), text, empty, silent, std::string()})
        EXPECT_FALSE(audio::OpenSampleSource(path.c_str())) << path;
    EXPECT_FALSE(audio::OpenSampleSource(nullptr));
}

// Headers are not trusted: a file that claims a rate or channel count beyond
// what is played is refused with the reason, before anything is sized by it.
TEST(SampleSource, HeadersBeyondWhatIsPlayedAreRefused)
{
    // 244 bytes at 2^31 - 1 Hz: made the music's refill loop spin for ever.
    const std::string fast = Scratch("fast.wav");
    ASSERT_TRUE(WriteWavHeader(fast, 0x7FFFFFFF, 1, 200));
    // 8 channels claiming 2^31 - 1 frames: made the loader ask for 34 GB.
    const std::string wide = Scratch("wide.flac");
    ASSERT_TRUE(WriteTone(wide, FileKind::Flac, {{440.0, 0.05}}, kRate, 8));
    ASSERT_TRUE(ClaimFlacFrames(wide, 0x7FFFFFFF));
    const std::string slow = Scratch("slow.wav");
    ASSERT_TRUE(WriteWavHeader(slow, 4000, 1, 200));
    // Nobody writes to it: opening it to read must not wait.
    const std::string pipe = Scratch("pipe.wav");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {fast, "sample rate of 2147483647 Hz is outside 8 to 192 kHz"},
        {wide, "it has 8 channels; at most 2 are played"},
        {slow, "sample rate of 4000 Hz"},
        {Scratch("absent.wav"), "not found"},
        {pipe, "not a regular file"},
        {"/dev/zero", "not a regular file"},
    };
    for (const auto& c : cases) {
        std::string problem;
        EXPECT_FALSE(audio::OpenSampleSource(c.path.c_str(), &problem)) << c.path;
        EXPECT_NE(problem.find(c.reason), std::string::npos) << c.path << ": " << problem;
    }
}

// A source that claims far more frames than it gives (and any rate and
// channel count), as a damaged file's header does.
class ClaimingSource : public audio::SampleSource {
public:
    ClaimingSource(int rate, int channels, int claimed, int real)
        : rate_(rate), channels_(channels), claimed_(claimed), real_(real)
    {
    }
    int getChannelCount() override { return channels_; }
    int getSampleRate() override { return rate_; }
    int getLength() override { return claimed_; }
    void setPosition(int frame) override { position_ = std::clamp(frame, 0, real_); }
    int getPosition() override { return position_; }
    int read(int frames, short* buffer) override
    {
        const int n = std::max(0, std::min(frames, real_ - position_));
        for (int i = 0; i < n * channels_; ++i) buffer[i] = 1000;
        position_ += n;
        return n;
    }

private:
    int rate_, channels_, claimed_, real_;
    int position_ = 0;
};

// A whole sound is sized by what is decoded: a header claiming 2^31 - 1
// frames of stereo used to zero 8 GB first. The decoding stops at the cap.
TEST(OutputStreamOpen, WholeSoundsAreSizedByWhatIsDecoded)
{
    WaveSession session;
    const std::string lying = Scratch("lying.flac");
    ASSERT_TRUE(WriteTone(lying, FileKind::Flac, {{440.0, 0.05}}, kRate, 2));
    ASSERT_TRUE(ClaimFlacFrames(lying, 0x7FFFFFFF));
    audio::SampleSourcePtr file = audio::OpenSampleSource(lying.c_str());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->getLength(), 0x7FFFFFFF);
    std::string problem;
    audio::OutputStreamPtr whole = audio::OpenSound(session.device(), file, false, &problem);
    ASSERT_TRUE(whole) << problem;
    EXPECT_EQ(whole->getLength(), 2205);
    EXPECT_EQ(problem, "");

    audio::SampleSourcePtr claiming(new ClaimingSource(kRate, 2, 0x7FFFFFFF, 3000));
    whole = audio::OpenSound(session.device(), claiming, false);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->getLength(), 3000);

    // Endless: cut at the cap, and said so.
    audio::SampleSourcePtr endless(new ClaimingSource(48000, 1, 0x7FFFFFFF, 0x7FFFFFFF));
    whole = audio::OpenSound(session.device(), endless, false, &problem);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->getLength(), audio::kWholeSoundFrameLimit);
    EXPECT_EQ(problem, "cut at 10 minutes");
    whole = audio::OutputStreamPtr();
    session.finish();
}

// The stream refuses what it would size its chunks by, whoever made the
// source.
TEST(OutputStreamOpen, RatesAndChannelsBeyondWhatIsPlayedAreRefused)
{
    WaveSession session;
    const struct {
        int rate, channels;
    } cases[] = {{0x7FFFFFFF, 1}, {0, 1}, {-44100, 2}, {7999, 1}, {192001, 2}, {44100, 3}, {44100, 0}};
    for (const auto& c : cases) {
        for (bool streaming : {false, true}) {
            audio::SampleSourcePtr source(new ClaimingSource(c.rate, c.channels, 1000, 1000));
            std::string problem;
            EXPECT_FALSE(audio::OpenSound(session.device(), source, streaming, &problem))
                << c.rate << " Hz, " << c.channels << " channels";
            EXPECT_NE(problem.find("is not played"), std::string::npos) << problem;
        }
    }
    for (int rate : {8000, 192000}) {
        audio::SampleSourcePtr source(new ClaimingSource(rate, 2, 1000, 1000));
        EXPECT_TRUE(audio::OpenSound(session.device(), source, true)) << rate;
    }
    session.finish();
}

TEST(OutputStreamOpen, NeedsBothDeviceAndSource)
{
    std::string path = Scratch("open.wav");
    ASSERT_TRUE(WriteTone(path, FileKind::Wav, {{440.0, 0.1}}));
    for (bool streaming : {false, true}) {
        EXPECT_FALSE(audio::OpenSound(audio::AudioDevicePtr(), audio::OpenSampleSource(path.c_str()), streaming));
    }
    WaveSession session;
    for (bool streaming : {false, true}) {
        EXPECT_FALSE(audio::OpenSound(session.device(), audio::SampleSourcePtr(), streaming));
        // The source may go as soon as the stream is open.
        audio::OutputStreamPtr stream =
            audio::OpenSound(session.device(), audio::OpenSampleSource(path.c_str()), streaming);
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->getLength(), 4410);
        EXPECT_FALSE(stream->isPlaying());
        EXPECT_FLOAT_EQ(stream->getVolume(), 1.0f);
        stream->setVolume(1.7f);
        EXPECT_FLOAT_EQ(stream->getVolume(), 1.0f);
        stream->setVolume(-0.5f);
        EXPECT_FLOAT_EQ(stream->getVolume(), 0.0f);
    }
}

// Whole and streamed streams behave alike.
class OutputStreamKind : public ::testing::TestWithParam<bool> {
protected:
    audio::OutputStreamPtr open(WaveSession& session, const std::string& name, const std::vector<Segment>& tone)
    {
        std::string path = Scratch(name + (GetParam() ? "-streamed.wav" : "-whole.wav"));
        EXPECT_TRUE(WriteTone(path, FileKind::Wav, tone));
        return audio::OpenSound(session.device(), audio::OpenSampleSource(path.c_str()), GetParam());
    }
};

TEST_P(OutputStreamKind, StopKeepsThePositionAndOnlySetPositionRewinds)
{
    WaveSession session;
    audio::OutputStreamPtr stream = open(session, "positions", {{440.0, 2.0}});
    ASSERT_TRUE(stream);
    const double slack = 0.06 * kRate;

    double start = session.now();
    stream->play();
    EXPECT_TRUE(stream->isPlaying());
    session.waitUntil(start + 0.3);
    stream->stop();
    EXPECT_FALSE(stream->isPlaying());
    int stoppedAt = stream->getPosition();
    EXPECT_NEAR(stoppedAt, 0.3 * kRate, slack);

    session.waitUntil(session.now() + 0.2);
    EXPECT_EQ(stream->getPosition(), stoppedAt);

    // Playing again carries on from there.
    double resumed = session.now();
    stream->play();
    session.waitUntil(resumed + 0.2);
    EXPECT_NEAR(stream->getPosition(), stoppedAt + 0.2 * kRate, slack);

    // A place set while stopped is where it starts.
    stream->stop();
    stream->setPosition(kRate);
    EXPECT_EQ(stream->getPosition(), kRate);
    EXPECT_FALSE(stream->isPlaying());
    double jumped = session.now();
    stream->play();
    session.waitUntil(jumped + 0.2);
    EXPECT_NEAR(stream->getPosition(), 1.2 * kRate, slack);

    // Rewinding while it plays goes back to the start at once.
    stream->setPosition(0);
    EXPECT_TRUE(stream->isPlaying());
    EXPECT_LT(stream->getPosition(), slack);

    stream = audio::OutputStreamPtr();
    Capture out = session.finish();
    EXPECT_GT(out.level(440.0, start + 0.05, start + 0.25), 0.05);
    // Stopped: silence.
    EXPECT_LT(out.rms(start + 0.35, resumed - 0.02), 0.005);
}

TEST_P(OutputStreamKind, SoundThatDoesNotRepeatEndsRewound)
{
    WaveSession session;
    audio::OutputStreamPtr stream = open(session, "ends", {{440.0, 0.3}});
    ASSERT_TRUE(stream);
    double start = session.now();
    stream->play();
    session.waitUntil(start + 0.15);
    EXPECT_TRUE(stream->isPlaying());
    session.waitUntil(start + 0.45);
    EXPECT_FALSE(stream->isPlaying());
    EXPECT_EQ(stream->getPosition(), 0);

    // Played again from a place set while it stands: only the rest is heard.
    stream->setPosition(stream->getLength() / 2);
    EXPECT_EQ(stream->getPosition(), stream->getLength() / 2);
    double again = session.now();
    stream->play();
    EXPECT_TRUE(stream->isPlaying());
    session.waitUntil(again + 0.1);
    EXPECT_TRUE(stream->isPlaying());
    session.waitUntil(again + 0.25);
    EXPECT_FALSE(stream->isPlaying());
    EXPECT_EQ(stream->getPosition(), 0);

    stream = audio::OutputStreamPtr();
    Capture out = session.finish();
    EXPECT_GT(out.level(440.0, start + 0.05, start + 0.25), 0.05);
    EXPECT_LT(out.rms(start + 0.35, again - 0.02), 0.005);
    EXPECT_GT(out.level(440.0, again + 0.03, again + 0.12), 0.05);
    EXPECT_LT(out.rms(again + 0.2, again + 0.3), 0.005);
}

TEST_P(OutputStreamKind, RepeatingSoundLoopsWithoutGapOrClick)
{
    WaveSession session;
    // Whole cycles, so a seamless loop is one unbroken sine; a length that is
    // no multiple of any buffer size.
    const double seconds = 9114.0 / kRate;  // 93 cycles of 450 Hz
    audio::OutputStreamPtr stream = open(session, "loop", {{450.0, seconds, 0.5}});
    ASSERT_TRUE(stream);
    stream->setRepeat(true);
    EXPECT_TRUE(stream->getRepeat());
    double start = session.now();
    stream->play();
    session.waitUntil(start + 1.0);
    EXPECT_TRUE(stream->isPlaying());
    int position = stream->getPosition();
    EXPECT_GE(position, 0);
    EXPECT_LT(position, stream->getLength());
    stream = audio::OutputStreamPtr();

    Capture out = session.finish();
    double steady = out.rms(start + 0.05, start + 0.15);
    ASSERT_GT(steady, 0.05);
    // Several loops, and every 5 ms of them as loud as the first.
    for (double t = start + 0.05; t < start + 0.95; t += 0.005)
        ASSERT_GT(out.rms(t, t + 0.005), 0.8 * steady) << "gap at " << t - start << " s";
    // A sine's steepest step, with room for the mixer's resampling filter;
    // a jump at the loop point would be several times larger.
    double sineStep = std::sqrt(2.0) * steady * 2.0 * M_PI * 450.0 / out.rate;
    EXPECT_LT(out.largestStep(start + 0.05, start + 0.95), 1.5 * sineStep);
}

INSTANTIATE_TEST_SUITE_P(WholeAndStreamed, OutputStreamKind, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Streamed" : "Whole"; });

TEST(StreamedSound, PlaysOnWhileTheCallerIsBusy)
{
    WaveSession session;
    // Much longer than what is queued at any time.
    std::string path = Scratch("long.ogg");
    ASSERT_TRUE(WriteTone(path, FileKind::Ogg, {{330.0, 2.0, 0.5}}, kRate, 2));
    audio::OutputStreamPtr stream = audio::OpenSound(session.device(), audio::OpenSampleSource(path.c_str()), true);
    ASSERT_TRUE(stream);
    double start = session.now();
    stream->play();
    // A modal dialog: no call into the layer for well over a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(stream->isPlaying());
    stream = audio::OutputStreamPtr();

    Capture out = session.finish();
    double steady = out.rms(start + 0.05, start + 0.15);
    ASSERT_GT(steady, 0.05);
    for (double t = start + 0.05; t < start + 1.45; t += 0.01)
        ASSERT_GT(out.rms(t, t + 0.01), 0.7 * steady) << "silent at " << t - start << " s";
}

TEST(StreamedSound, CallsRaceNothingWithTheRefillThread)
{
    WaveSession session;
    std::string path = Scratch("busy.wav");
    ASSERT_TRUE(WriteTone(path, FileKind::Wav, {{440.0, 0.35}}));
    std::vector<audio::OutputStreamPtr> streams;
    for (int i = 0; i < 3; ++i)
        streams.push_back(audio::OpenSound(session.device(), audio::OpenSampleSource(path.c_str()), true));
    for (auto& s : streams) ASSERT_TRUE(s);

    std::mt19937 random(7);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    while (std::chrono::steady_clock::now() < deadline) {
        audio::OutputStream& s = *streams[random() % streams.size()];
        switch (random() % 6) {
        case 0: s.play(); break;
        case 1: s.stop(); break;
        case 2: s.setPosition(static_cast<int>(random() % 20000)); break;
        case 3: s.setRepeat(random() % 2 == 0); break;
        case 4: s.setVolume(0.5f); break;
        default: break;
        }
        int position = s.getPosition();
        ASSERT_GE(position, 0);
        ASSERT_LT(position, s.getLength());
        s.isPlaying();
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    }
    // Released while playing, in an order unlike the opening.
    for (auto& s : streams) s->play();
    streams.erase(streams.begin() + 1);
    streams.clear();
    session.finish();
}

}  // namespace

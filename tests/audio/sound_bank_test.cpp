// The sound bank, heard through the wave back end, with sound files that the
// tests write into a folder of their own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "audio/sound_bank.h"
#include "audio/wave_capture.h"
#include "support/fake_engine.h"
#include "toolkit/app.h"

extern char** environ;

using namespace wavetest;

namespace {

// An engine whose paths lead into the test's sound folder.
class FolderEngine : public FakeEngine {
public:
    std::string root;
    char* Resource_MakePath(const char* filename) override
    {
        made_ = root + "/" + (filename ? filename : "");
        return made_.data();
    }

private:
    std::string made_;
};

struct Slot {
    Sound* sound;
    const char* file;
    bool music;
    double frequency;  // of its test tone
};

// The seven sounds, effects first, each with a tone of its own.
const std::vector<Slot>& Slots()
{
    static const std::vector<Slot> slots = {
        {&buttonSound, "button.wav", false, 500.0},
        {&selectSound, "select.wav", false, 700.0},
        {&removeSound, "remove.wav", false, 900.0},
        {&moveSound, "move.wav", false, 1100.0},
        {&cannotMoveSound, "cannotmove.wav", false, 1300.0},
        {&startMenuMusic, "startmenu.ogg", true, 1600.0},
        {&backMusic, "back.ogg", true, 1900.0},
    };
    return slots;
}

const Slot& SlotOf(const Sound& sound)
{
    for (const Slot& s : Slots())
        if (s.sound == &sound) return s;
    throw std::logic_error("not one of the seven sounds");
}

class SoundBankTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        folder_ = ScratchDir() + "/" + name;
        std::filesystem::create_directories(folder_ + "/sound");
        engine_.root = folder_;
        hge = &engine_;
    }

    void TearDown() override
    {
        SoundBank::useDevice(audio::AudioDevicePtr());
        hge = nullptr;
    }

    std::string file(const Slot& slot) const { return folder_ + "/sound/" + slot.file; }

    // Writes the sound's file: its own tone for `seconds`, or `tone`.
    void write(const Sound& sound, double seconds, std::vector<Segment> tone = {})
    {
        const Slot& slot = SlotOf(sound);
        if (tone.empty()) tone = {{slot.frequency, seconds, 0.25}};
        ASSERT_TRUE(WriteTone(file(slot), slot.music ? FileKind::Ogg : FileKind::Wav, tone));
    }

    void writeAll(double effectSeconds = 0.15, double musicSeconds = 0.5)
    {
        for (const Slot& s : Slots()) write(*s.sound, s.music ? musicSeconds : effectSeconds);
    }

    // With `empty` a header that claims sound and has none, the files loaded
    // by `load` on the session's device: that file alone is logged, so.
    void loadWithOneEmpty(WaveSession& session, Sound& empty, void (*load)(), const char* logged)
    {
        ASSERT_TRUE(WriteWavHeader(file(SlotOf(empty)), 44100, 1, 0));
        SoundBank::useDevice(session.device());
        engine_.log.clear();
        load();
        ASSERT_EQ(engine_.log.size(), 1u);
        EXPECT_EQ(engine_.log[0].rfind(logged, 0), 0u) << engine_.log[0];
    }

    std::string folder_;
    FolderEngine engine_;
};

// A sound as a test parameter, printed by name.
struct Pick {
    Sound* sound;
    const char* name;
};

void PrintTo(const Pick& pick, std::ostream* out) { *out << pick.name; }

std::string PickName(const ::testing::TestParamInfo<Pick>& info) { return info.param.name; }

bool IsPlaying(const Sound& sound) { return sound.stream && sound.stream->isPlaying(); }

TEST_F(SoundBankTest, EachSoundIsHeardFromItsOwnFile)
{
    writeAll(0.15, 0.15);
    WaveSession session;
    SoundBank::useDevice(session.device());
    // Each effect asked for before the first frame decoded it.
    SoundBank::load();
    std::vector<double> started;
    for (const Slot& s : Slots()) {
        started.push_back(session.now());
        SoundBank::play(*s.sound, s.music);
        ASSERT_TRUE(s.sound->stream) << s.file;
        EXPECT_TRUE(s.sound->playing);
        session.waitUntil(started.back() + 0.25);
        if (s.music) SoundBank::stop(*s.sound);
    }
    Capture out = session.finish();

    for (size_t i = 0; i < Slots().size(); ++i) {
        const Slot& s = Slots()[i];
        double t = started[i];
        EXPECT_LT(out.level(s.frequency, t - 0.1, t), 0.01) << s.file << " before it was played";
        EXPECT_GT(out.level(s.frequency, t + 0.03, t + 0.13), 0.1) << s.file;
        // Nothing else at the same time.
        for (const Slot& other : Slots()) {
            if (&other == &s) continue;
            EXPECT_LT(out.level(other.frequency, t + 0.03, t + 0.13), 0.01) << other.file;
        }
    }
}

// An effect pressed again, and the start-menu music on a return to the menu,
// start from their beginnings.
class SoundBankRestart : public SoundBankTest, public ::testing::WithParamInterface<Pick> {};

TEST_P(SoundBankRestart, PlayingAgainStartsFromTheBeginning)
{
    Sound& sound = *GetParam().sound;
    const bool music = SlotOf(sound).music;
    const double a = 600.0, b = 1400.0;
    write(sound, 0, {{a, 0.15, 0.25}, {b, 0.3, 0.25}});
    WaveSession session;
    SoundBank::useDevice(session.device());
    SoundBank::load();
    SoundBank::finishLoading();
    ASSERT_TRUE(sound.stream);

    double first = session.now();
    SoundBank::play(sound, music);
    session.waitUntil(first + 0.25);  // well into the second tone
    double second = session.now();
    SoundBank::play(sound, music);
    session.waitUntil(second + 0.4);
    SoundBank::stop(sound);
    Capture out = session.finish();

    EXPECT_GT(out.level(b, first + 0.18, second - 0.01), 0.1);
    // The first tone again for its full length, then the second.
    EXPECT_GT(out.level(a, second + 0.03, second + 0.13), 0.1);
    EXPECT_LT(out.level(b, second + 0.03, second + 0.13), 0.02);
    EXPECT_GT(out.level(b, second + 0.2, second + 0.35), 0.1);
}

INSTANTIATE_TEST_SUITE_P(EffectAndMusic, SoundBankRestart,
                         ::testing::Values(Pick{&buttonSound, "Effect"}, Pick{&startMenuMusic, "Music"}), PickName);

TEST_F(SoundBankTest, FocusLossPausesAndRegainContinuesWhereItStopped)
{
    // Start-menu music: five steps of a fifth of a second each.
    const std::vector<double> steps = {300.0, 420.0, 560.0, 740.0, 980.0};
    std::vector<Segment> staircase;
    for (double f : steps) staircase.push_back({f, 0.2, 0.25});
    writeAll(0.1, 0.5);
    write(startMenuMusic, 0, staircase);
    write(moveSound, 0.8);  // still going when the focus goes
    WaveSession session;
    SoundBank::useDevice(session.device());
    SoundBank::load();

    double start = session.now();
    SoundBank::play(startMenuMusic, true);
    SoundBank::play(buttonSound, false);  // over before the focus goes
    session.waitUntil(start + 0.2);
    SoundBank::play(moveSound, false);
    session.waitUntil(start + 0.5);  // the middle of the third step
    double lost = session.now();
    SoundBank::pauseAll();
    EXPECT_FALSE(startMenuMusic.stream->isPlaying());
    EXPECT_FALSE(moveSound.stream->isPlaying());
    session.waitUntil(lost + 0.4);
    double regained = session.now();
    SoundBank::resumeAll();
    EXPECT_TRUE(startMenuMusic.stream->isPlaying());
    EXPECT_TRUE(moveSound.stream->isPlaying());
    EXPECT_FALSE(buttonSound.stream->isPlaying());
    session.waitUntil(regained + 0.5);
    Capture out = session.finish();

    EXPECT_GT(out.level(SlotOf(buttonSound).frequency, start + 0.02, start + 0.08), 0.1);
    EXPECT_EQ(out.strongest(steps, lost - 0.07, lost - 0.02), 2);
    EXPECT_LT(out.rms(lost + 0.04, regained - 0.01), 0.003) << "sound while the focus was away";
    // The same step goes on, then the next one; it did not start over.
    EXPECT_EQ(out.strongest(steps, regained + 0.03, regained + 0.06), 2);
    EXPECT_EQ(out.strongest(steps, regained + 0.2, regained + 0.25), 3);
    EXPECT_LT(out.level(steps[0], regained, regained + 0.2), 0.02);
    EXPECT_GT(out.level(SlotOf(moveSound).frequency, regained + 0.03, regained + 0.2), 0.1);
    // The effect that had ended, and the music nobody started, stay silent.
    EXPECT_LT(out.level(SlotOf(buttonSound).frequency, regained, regained + 0.5), 0.01);
    EXPECT_LT(out.level(SlotOf(backMusic).frequency, start, regained + 0.5), 0.01);
}

class SoundBankLoop : public SoundBankTest, public ::testing::WithParamInterface<Pick> {};

TEST_P(SoundBankLoop, MusicLoops)
{
    Sound& music = *GetParam().sound;
    const std::vector<double> steps = {350.0, 650.0, 950.0};
    write(music, 0, {{steps[0], 0.1, 0.25}, {steps[1], 0.1, 0.25}, {steps[2], 0.1, 0.25}});
    WaveSession session;
    SoundBank::useDevice(session.device());
    SoundBank::load();
    ASSERT_TRUE(music.stream);

    double start = session.now();
    SoundBank::play(music, true);
    session.waitUntil(start + 1.05);
    EXPECT_TRUE(music.stream->isPlaying());
    Capture out = session.finish();

    for (int loop = 0; loop < 3; ++loop) {
        double t = start + 0.3 * loop;
        EXPECT_EQ(out.strongest(steps, t + 0.025, t + 0.075), 0) << "loop " << loop;
        EXPECT_EQ(out.strongest(steps, t + 0.225, t + 0.275), 2) << "loop " << loop;
    }
    double steady = out.rms(start + 0.03, start + 0.09);
    for (double t = start + 0.03; t < start + 0.97; t += 0.01)
        ASSERT_GT(out.rms(t, t + 0.01), 0.7 * steady) << "gap at " << t - start << " s";
}

INSTANTIATE_TEST_SUITE_P(BothTracks, SoundBankLoop,
                         ::testing::Values(Pick{&startMenuMusic, "StartMenu"}, Pick{&backMusic, "Back"}), PickName);

TEST_F(SoundBankTest, EachSliderMovesOnlyItsOwnSounds)
{
    writeAll(1.4, 0.5);
    WaveSession session;
    SoundBank::useDevice(session.device());
    SoundBank::load();
    EXPECT_FLOAT_EQ(SoundBank::effectsVolume(), 1.0f);
    EXPECT_FLOAT_EQ(SoundBank::musicVolume(), 1.0f);

    double start = session.now();
    for (const Slot& s : Slots()) SoundBank::play(*s.sound, s.music);
    session.waitUntil(start + 0.4);
    double effectsMoved = session.now();
    SoundBank::setEffectsVolume(0.3f);
    session.waitUntil(effectsMoved + 0.4);
    double musicMoved = session.now();
    SoundBank::setMusicVolume(0.5f);
    session.waitUntil(musicMoved + 0.4);
    EXPECT_FLOAT_EQ(SoundBank::effectsVolume(), 0.3f);
    EXPECT_FLOAT_EQ(SoundBank::musicVolume(), 0.5f);
    for (const Slot& s : Slots()) EXPECT_FLOAT_EQ(s.sound->stream->getVolume(), s.music ? 0.5f : 0.3f);
    Capture out = session.finish();

    for (const Slot& s : Slots()) {
        double full = out.level(s.frequency, start + 0.1, effectsMoved - 0.05);
        double afterEffects = out.level(s.frequency, effectsMoved + 0.1, musicMoved - 0.05);
        double afterMusic = out.level(s.frequency, musicMoved + 0.1, musicMoved + 0.35);
        ASSERT_GT(full, 0.05) << s.file;
        if (s.music) {
            EXPECT_NEAR(afterEffects / full, 1.0, 0.05) << s.file;
            EXPECT_NEAR(afterMusic / afterEffects, 0.5, 0.05) << s.file;
        } else {
            EXPECT_NEAR(afterEffects / full, 0.3, 0.05) << s.file;
            EXPECT_NEAR(afterMusic / afterEffects, 1.0, 0.05) << s.file;
        }
    }
}

TEST_F(SoundBankTest, StopRewindsAndKeepsTheSoundStoppedAcrossFocusChanges)
{
    writeAll(0.1, 0.5);
    WaveSession session;
    SoundBank::useDevice(session.device());
    SoundBank::load();

    SoundBank::play(backMusic, true);
    SoundBank::play(startMenuMusic, true);
    session.waitUntil(session.now() + 0.2);
    SoundBank::stop(backMusic);
    EXPECT_FALSE(backMusic.playing);
    EXPECT_FALSE(backMusic.stream->isPlaying());
    EXPECT_EQ(backMusic.stream->getPosition(), 0);

    // Two focus losses in a row (or a gain with nothing lost) must not lose
    // track of what was playing.
    SoundBank::pauseAll();
    SoundBank::pauseAll();
    SoundBank::resumeAll();
    EXPECT_TRUE(startMenuMusic.stream->isPlaying());
    EXPECT_FALSE(backMusic.stream->isPlaying());

    SoundBank::play(selectSound, false);
    session.waitUntil(session.now() + 0.2);
    ASSERT_FALSE(selectSound.stream->isPlaying());
    SoundBank::resumeAll();
    EXPECT_FALSE(selectSound.stream->isPlaying()) << "an effect that had ended started again";
    session.finish();
}

TEST_F(SoundBankTest, MissingOrUnreadableFilesLeaveOnlyThoseSoundsAbsent)
{
    writeAll();
    std::filesystem::remove(file(SlotOf(cannotMoveSound)));
    std::filesystem::remove(file(SlotOf(backMusic)));
    std::ofstream(file(SlotOf(selectSound))) << "this is not a sound";
    WaveSession session;
    SoundBank::useDevice(session.device());
    SoundBank::load();
    SoundBank::finishLoading();

    for (const Slot& s : Slots()) {
        bool expected = s.sound != &cannotMoveSound && s.sound != &backMusic && s.sound != &selectSound;
        EXPECT_EQ(static_cast<bool>(s.sound->stream), expected) << s.file;
    }
    // Every operation skips the absent ones and still serves the rest.
    for (const Slot& s : Slots()) SoundBank::play(*s.sound, s.music);
    EXPECT_FALSE(backMusic.playing);
    EXPECT_TRUE(IsPlaying(startMenuMusic));
    EXPECT_TRUE(IsPlaying(buttonSound));
    SoundBank::setEffectsVolume(0.2f);
    SoundBank::setMusicVolume(0.4f);
    EXPECT_FLOAT_EQ(buttonSound.stream->getVolume(), 0.2f);
    EXPECT_FLOAT_EQ(startMenuMusic.stream->getVolume(), 0.4f);
    SoundBank::pauseAll();
    EXPECT_FALSE(IsPlaying(startMenuMusic));
    SoundBank::resumeAll();
    EXPECT_TRUE(IsPlaying(startMenuMusic));
    for (const Slot& s : Slots()) SoundBank::stop(*s.sound);
    EXPECT_FALSE(IsPlaying(startMenuMusic));
    session.finish();
}

// Every sound that does not open is named in the log with its reason, and
// a file whose header lies is refused before anything is sized by it.
TEST_F(SoundBankTest, SoundsThatDoNotOpenAreLoggedWithTheirReason)
{
    writeAll();
    std::filesystem::remove(file(SlotOf(cannotMoveSound)));
    std::ofstream(file(SlotOf(selectSound))) << "this is not a sound";
    ASSERT_TRUE(WriteWavHeader(file(SlotOf(moveSound)), 0x7FFFFFFF, 1, 200));
    ASSERT_TRUE(WriteTone(file(SlotOf(backMusic)), FileKind::Flac, {{440.0, 0.05}}, 44100, 8));
    ASSERT_TRUE(ClaimFlacFrames(file(SlotOf(backMusic)), 0x7FFFFFFF));
    WaveSession session;
    SoundBank::useDevice(session.device());
    engine_.log.clear();
    // Said at start-up, before the effects are decoded.
    SoundBank::load();
    const std::vector<std::string> atLoad = engine_.log;
    SoundBank::finishLoading();
    EXPECT_EQ(engine_.log, atLoad);

    for (const Sound* absent : {&cannotMoveSound, &selectSound, &moveSound, &backMusic})
        EXPECT_FALSE(absent->stream) << SlotOf(*absent).file;
    for (const Sound* present : {&buttonSound, &removeSound, &startMenuMusic})
        EXPECT_TRUE(present->stream) << SlotOf(*present).file;
    ASSERT_EQ(atLoad.size(), 4u);
    EXPECT_EQ(engine_.log[0].rfind("Sound sound/select.wav not loaded: not a sound file that can be read", 0), 0u)
        << engine_.log[0];
    EXPECT_EQ(engine_.log[1],
              "Sound sound/move.wav not loaded: its sample rate of 2147483647 Hz is outside 8 to "
              "192 kHz");
    EXPECT_EQ(engine_.log[2], "Sound sound/cannotmove.wav not loaded: not found");
    EXPECT_EQ(engine_.log[3], "Sound sound/back.ogg not loaded: it has 8 channels; at most 2 are played");
    session.finish();
}

TEST_F(SoundBankTest, WithoutAnEngineFileNamesAreTakenAsTheyAre)
{
    writeAll();
    hge = nullptr;
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    WaveSession session;
    SoundBank::useDevice(session.device());
    SoundBank::load();
    SoundBank::finishLoading();
    std::filesystem::current_path(previous);
    for (const Slot& s : Slots()) EXPECT_TRUE(s.sound->stream) << s.file;
    session.finish();
}

TEST_F(SoundBankTest, WithoutADeviceEverythingIsSilentlyAbsent)
{
    writeAll();
    SoundBank::useDevice(audio::AudioDevicePtr());
    SoundBank::load();
    for (const Slot& s : Slots()) EXPECT_FALSE(s.sound->stream) << s.file;
    for (const Slot& s : Slots()) SoundBank::play(*s.sound, s.music);
    for (const Slot& s : Slots()) EXPECT_FALSE(s.sound->playing) << s.file;
    SoundBank::pauseAll();
    SoundBank::resumeAll();
    SoundBank::setEffectsVolume(0.5f);
    SoundBank::setMusicVolume(0.5f);
    EXPECT_FLOAT_EQ(SoundBank::effectsVolume(), 1.0f);
    for (const Slot& s : Slots()) SoundBank::stop(*s.sound);
}

// The effects are decoded after the first frame, not at load(): what the
// game does with them before that (the settings' volume, an early click)
// holds as if they had been there all along.
TEST_F(SoundBankTest, EffectsDecodedLaterKeepWhatWasAskedBefore)
{
    writeAll(0.3, 0.5);
    WaveSession session;
    // A header that claims sound and has none is refused at load(), as a
    // missing file is.
    loadWithOneEmpty(session, cannotMoveSound, SoundBank::load, "Sound sound/cannotmove.wav not loaded: ");
    if (HasFatalFailure()) return;
    EXPECT_TRUE(startMenuMusic.stream) << "the music plays at once";
    EXPECT_FALSE(buttonSound.stream) << "decoded before the first frame";

    SoundBank::setEffectsVolume(0.25f);
    SoundBank::setMusicVolume(0.5f);
    EXPECT_FLOAT_EQ(SoundBank::effectsVolume(), 0.25f);
    EXPECT_FLOAT_EQ(SoundBank::musicVolume(), 0.5f);
    const double start = session.now();
    SoundBank::play(removeSound, false);
    ASSERT_TRUE(IsPlaying(removeSound));
    EXPECT_FLOAT_EQ(removeSound.stream->getVolume(), 0.25f);
    SoundBank::stop(selectSound);  // decodes it too, and leaves it still
    ASSERT_TRUE(selectSound.stream);
    EXPECT_FALSE(selectSound.playing);

    SoundBank::finishLoading();
    for (const Slot& s : Slots()) {
        if (s.music || s.sound == &cannotMoveSound) continue;
        ASSERT_TRUE(s.sound->stream) << s.file;
        EXPECT_FLOAT_EQ(s.sound->stream->getVolume(), 0.25f) << s.file;
        EXPECT_EQ(s.sound->stream->isPlaying(), s.sound == &removeSound) << s.file;
    }
    EXPECT_FALSE(cannotMoveSound.stream);
    SoundBank::play(cannotMoveSound, false);
    EXPECT_FALSE(cannotMoveSound.playing);
    session.waitUntil(start + 0.3);
    // The same effect again at full volume, to compare.
    SoundBank::setEffectsVolume(1.0f);
    const double full = session.now();
    SoundBank::play(removeSound, false);
    session.waitUntil(full + 0.25);

    // Loaded again and put on another device: what still waits goes too.
    SoundBank::load();
    SoundBank::useDevice(audio::AudioDevicePtr());
    SoundBank::finishLoading();
    for (const Slot& s : Slots()) EXPECT_FALSE(s.sound->stream) << s.file;

    Capture out = session.finish();
    // Heard at the volume set before it was decoded.
    const double f = SlotOf(removeSound).frequency;
    const double whole = out.level(f, full + 0.03, full + 0.2);
    ASSERT_GT(whole, 0.02);
    EXPECT_NEAR(out.level(f, start + 0.03, start + 0.2) / whole, 0.25, 0.05);
}

// As the game starts: the files are checked before the first frame with no
// device touched, and the streams are made after it. The music asked for
// meanwhile starts then, looping, at the volume set meanwhile, and not while
// the game is paused; music stopped meanwhile stays silent.
TEST_F(SoundBankTest, FilesCheckedFirstStreamsMadeLaterKeepWhatWasAsked)
{
    writeAll(0.15, 0.4);
    WaveSession session;
    loadWithOneEmpty(session, moveSound, SoundBank::loadFiles, "Sound sound/move.wav not loaded: it holds no sound");
    if (HasFatalFailure()) return;
    for (const Slot& s : Slots()) EXPECT_FALSE(s.sound->stream) << s.file;

    SoundBank::setMusicVolume(0.5f);
    EXPECT_FLOAT_EQ(SoundBank::musicVolume(), 0.5f);
    SoundBank::play(backMusic, true);
    SoundBank::stop(backMusic);
    SoundBank::play(startMenuMusic, true);
    EXPECT_TRUE(startMenuMusic.playing);
    EXPECT_FALSE(startMenuMusic.stream) << "music waits for its stream";
    SoundBank::pauseAll();
    SoundBank::finishLoading();
    ASSERT_TRUE(startMenuMusic.stream);
    ASSERT_TRUE(backMusic.stream);
    EXPECT_FALSE(moveSound.stream);
    EXPECT_EQ(engine_.log.size(), 1u) << engine_.log.back();
    EXPECT_FLOAT_EQ(startMenuMusic.stream->getVolume(), 0.5f);
    EXPECT_FALSE(IsPlaying(startMenuMusic)) << "paused";
    SoundBank::resumeAll();
    const double resumed = session.now();
    EXPECT_TRUE(IsPlaying(startMenuMusic));
    EXPECT_FALSE(IsPlaying(backMusic));
    session.waitUntil(resumed + 0.7);
    EXPECT_TRUE(IsPlaying(startMenuMusic)) << "it loops";
    SoundBank::stop(startMenuMusic);

    Capture out = session.finish();
    const double f = SlotOf(startMenuMusic).frequency;
    EXPECT_GT(out.level(f, resumed + 0.05, resumed + 0.3), 0.01);
    EXPECT_GT(out.level(f, resumed + 0.45, resumed + 0.65), 0.01) << "heard again after its end";
    EXPECT_LT(out.level(SlotOf(backMusic).frequency, resumed, resumed + 0.65), 0.005);
}

// Without a device the sounds that waited are dropped, said once, and the
// music asked for is not taken as playing.
TEST_F(SoundBankTest, NoDeviceAfterTheFilesIsSaidOnce)
{
    writeAll();
    SoundBank::useDevice(audio::AudioDevicePtr());
    engine_.log.clear();
    SoundBank::loadFiles();
    EXPECT_TRUE(engine_.log.empty());
    SoundBank::play(startMenuMusic, true);
    SoundBank::finishLoading();
    SoundBank::finishLoading();
    SoundBank::play(buttonSound, false);
    EXPECT_EQ(engine_.log, std::vector<std::string>{"No audio device: the game is silent"});
    for (const Slot& s : Slots()) {
        EXPECT_FALSE(s.sound->stream) << s.file;
        EXPECT_FALSE(s.sound->playing) << s.file;
    }
}

// Run on its own by the next test, with other back ends: the process then
// exits with the bank as the game leaves it, music still streaming.
class StartupDevice : public SoundBankTest {
protected:
    void TearDown() override
    {
        if (std::getenv("TAVORINE_EXPECT_DEVICE"))
            hge = nullptr;
        else
            SoundBankTest::TearDown();
    }
};

int ThreadCount()
{
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)task;
        ++count;
    }
    return count;
}

// Whatever device the bank opens on first use (none at all, OpenAL's null
// output, or the wave file), the whole bank loads and plays on it; opened
// ahead on a thread of its own as the game does (TAVORINE_OPEN_SOON) or
// not.
TEST_F(StartupDevice, WholeBankLoadsAndPlays)
{
    const int threadsBefore = ThreadCount();
    if (std::getenv("TAVORINE_OPEN_SOON")) {
        SoundBank::openDeviceSoon();
        SoundBank::openDeviceSoon();  // a second call changes nothing
    }
    bool haveDevice = static_cast<bool>(SoundBank::device());
    if (const char* expected = std::getenv("TAVORINE_EXPECT_DEVICE")) {
        EXPECT_EQ(haveDevice, std::string(expected) == "1");
        // A fresh process: the device opened just now, its threads with it,
        // not before main.
        if (haveDevice) {
            EXPECT_GT(ThreadCount(), threadsBefore) << "the device was open before its first use";
        }
    }
    writeAll(0.1, 0.5);
    SoundBank::load();
    SoundBank::finishLoading();
    for (const Slot& s : Slots()) EXPECT_EQ(static_cast<bool>(s.sound->stream), haveDevice) << s.file;
    for (const Slot& s : Slots()) SoundBank::play(*s.sound, s.music);
    SoundBank::setEffectsVolume(0.5f);
    SoundBank::setMusicVolume(0.7f);
    SoundBank::pauseAll();
    SoundBank::resumeAll();
    SoundBank::stop(backMusic);
    EXPECT_EQ(IsPlaying(startMenuMusic), haveDevice);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(IsPlaying(startMenuMusic), haveDevice);
}

struct Backend {
    const char* drivers;
    bool device;
    bool soon;  // opened ahead, as the game opens it
};

void PrintTo(const Backend& backend, std::ostream* out)
{
    *out << "ALSOFT_DRIVERS=" << backend.drivers << (backend.soon ? ", opened ahead" : "");
}

class SoundBankBackend : public ::testing::TestWithParam<Backend> {};

// A fresh process per back end, since OpenAL settles on its back end once.
TEST_P(SoundBankBackend, LoadsPlaysAndExitsCleanly)
{
    const Backend& backend = GetParam();
    std::string log = ScratchDir() + "/child-" + backend.drivers + (backend.soon ? "-soon" : "") + ".log";

    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        auto eq = entry.find('=');
        if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    env["TAVORINE_AUDIO_KEEP_DRIVERS"] = "1";
    env["ALSOFT_DRIVERS"] = backend.drivers;
    env["TAVORINE_EXPECT_DEVICE"] = backend.device ? "1" : "0";
    env.erase("ALSOFT_CONF");
    if (backend.soon)
        env["TAVORINE_OPEN_SOON"] = "1";
    else
        env.erase("TAVORINE_OPEN_SOON");
    std::vector<std::string> envStrings;
    for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (std::string& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);

    std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=StartupDevice.WholeBankLoadsAndPlays";
    char* argv[] = {exe.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    int spawned = posix_spawn(&child, exe.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);

    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    pid_t done = 0;
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the process hung (at exit?)";
    }
    std::stringstream output;
    output << std::ifstream(log).rdbuf();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n"
                                   << output.str();
    EXPECT_EQ(WEXITSTATUS(status), 0) << output.str();
    EXPECT_NE(output.str().find("[  PASSED  ] 1 test."), std::string::npos) << output.str();
}

INSTANTIATE_TEST_SUITE_P(NoOutput, SoundBankBackend,
                         ::testing::Values(Backend{"null", true, false}, Backend{"nosuchdriver", false, false},
                                           Backend{"null", true, true}, Backend{"nosuchdriver", false, true}),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                             return std::string(info.param.device ? "NullOutput" : "NoDevice") +
                                    (info.param.soon ? "OpenedAhead" : "");
                         });

}  // namespace

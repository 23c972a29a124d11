/*
 * Points OpenAL at a file in a scratch folder, writes test sounds there, and turns the finished
 * mix into numbers a test can check. One static object picks the folder and driver before other
 * static initialisers run, and a session later opens a device that mixes into that file. Tests
 * time themselves by the device's mixed time rather than the wall clock. The mix is read back only
 * after the sound bank and the session have let go of the device. The measurements then work on
 * sample indices cut from a time window.
 */
#include "audio/wave_capture.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "audio/sound_bank.h"

namespace wavetest {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Runs before every other static initialiser of this program (GCC's
// init_priority), so every device this program opens, the sound bank's
// included, mixes into our file; torn down after them.
struct WaveSetup {
    std::string dir;
    std::string output;
    bool active = false;

    WaveSetup()
    {
        // The array must be writable, because mkdtemp replaces the X's in place. The folder is
        // made before the environment check, so a run that keeps its drivers still gets a scratch
        // folder.
        char folder[] = "/tmp/tavorine-audio-XXXXXX";
        if (mkdtemp(folder)) dir = folder;
        if (dir.empty() || std::getenv("TAVORINE_AUDIO_KEEP_DRIVERS")) return;
        output = dir + "/mix.wav";
        std::string conf = dir + "/alsoft.conf";
        std::ofstream out(conf);
        out << "[general]\nfrequency = 44100\nchannels = stereo\nsample-type = float32\n"
            << "[wave]\nfile = " << output << "\n";
        // Closing flushes the configuration to disk before the variables below direct OpenAL to
        // it.
        out.close();
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
        active = true;
    }

    ~WaveSetup()
    {
        std::error_code ignored;
        if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
    }
};

WaveSetup setup __attribute__((init_priority(101)));

}  // namespace

const std::string& ScratchDir() { return setup.dir; }

bool WaveOutputActive() { return setup.active; }

bool WriteTone(const std::string& path, FileKind kind, const std::vector<Segment>& segments, int rate, int channels)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    switch (kind) {
    case FileKind::Wav: info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16; break;
    case FileKind::Ogg: info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS; break;
    case FileKind::Flac: info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16; break;
    }
    std::vector<float> samples;
    double phase = 0.0;
    for (const Segment& s : segments) {
        auto frames = static_cast<long>(std::lround(s.seconds * rate));
        for (long i = 0; i < frames; ++i) {
            // The same value goes to each channel of a frame. The phase advances by one sample's
            // share of a cycle, so a 441 Hz tone at 44100 Hz repeats every 100 frames.
            float v = static_cast<float>(s.amplitude * std::sin(phase));
            for (int c = 0; c < channels; ++c) samples.push_back(v);
            phase += 2.0 * kPi * s.frequency / rate;
        }
        // Dropping whole cycles keeps the argument of the sine small without a jump at the join
        // between tones.
        phase = std::fmod(phase, 2.0 * kPi);
    }
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    sf_count_t frames = static_cast<sf_count_t>(samples.size() / channels);
    bool ok = sf_writef_float(file, samples.data(), frames) == frames;
    // The file is closed even after a short write, and a failure of either step makes the result
    // false.
    return sf_close(file) == 0 && ok;
}

bool WriteWavHeader(const std::string& path, uint32_t rate, uint16_t channels, uint32_t dataBytes)
{
    std::string bytes;
    auto u32 = [&](uint32_t v) {
        // Bytes are written lowest first, as WAV requires, whatever the host's order: 44100
        // (0xAC44) becomes 44 AC 00 00.
        for (int i = 0; i < 4; ++i) bytes += char((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&](uint16_t v) {
        for (int i = 0; i < 2; ++i) bytes += char((v >> (8 * i)) & 0xFF);
    };
    const uint16_t blockAlign = uint16_t(channels * 2);
    bytes += "RIFF";
    // The RIFF size leaves out its own 8-byte preamble, so the 44-byte header counts as 36.
    u32(36 + dataBytes);
    bytes += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(channels);
    u32(rate);
    u32(uint32_t(uint64_t(rate) * blockAlign));
    u16(blockAlign);
    u16(16);
    bytes += "data";
    u32(dataBytes);
    bytes.append(dataBytes, '\0');
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return bool(out);
}

bool ClaimFlacFrames(const std::string& path, uint64_t frames)
{
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    char head[26];
    // The low 7 bits of byte 4 are the block type, 0 for stream information; the top bit only
    // marks the last metadata block.
    if (!file.read(head, sizeof head) || std::string(head, 4) != "fLaC" || (head[4] & 0x7F) != 0) return false;
    // The stream information starts at byte 8; its total frame count is the
    // low 4 bits of byte 21 and bytes 22 to 25 (36 bits).
    head[21] = char((head[21] & 0xF0) | ((frames >> 32) & 0x0F));
    // The count is stored highest byte first. For 0x123456789 the low half of byte 21 becomes 1
    // and bytes 22 to 25 become 23 45 67 89. The upper half of byte 21 belongs to the sample size
    // and is kept.
    for (int i = 0; i < 4; ++i) head[22 + i] = char((frames >> (8 * (3 - i))) & 0xFF);
    file.seekp(0);
    file.write(head, sizeof head);
    return bool(file);
}

double Capture::duration() const { return rate ? static_cast<double>(samples.size()) / rate : 0.0; }

namespace {

std::pair<size_t, size_t> Range(const Capture& c, double from, double to)
{
    // Times outside the recording are pulled to its ends, so callers can index without further
    // checks. At 44100 Hz, 0.5 s gives index 22050 if the recording is that long.
    auto clampIndex = [&](double t) {
        double i = std::floor(t * c.rate);
        return static_cast<size_t>(std::clamp(i, 0.0, static_cast<double>(c.samples.size())));
    };
    return {clampIndex(from), clampIndex(to)};
}

}  // namespace

double Capture::level(double frequency, double from, double to) const
{
    auto [a, b] = Range(*this, from, to);
    // The window divides by n - 1, so at least two samples are needed.
    if (b <= a + 1) return 0.0;
    // Hann window: the other tones in the mix do not leak into this one.
    std::complex<double> sum = 0.0;
    double weight = 0.0;
    size_t n = b - a;
    for (size_t i = 0; i < n; ++i) {
        double w = 0.5 - 0.5 * std::cos(2.0 * kPi * i / (n - 1));
        double angle = 2.0 * kPi * frequency * static_cast<double>(a + i) / rate;
        sum += w * samples[a + i] * std::polar(1.0, -angle);
        weight += w;
    }
    // A real sine of amplitude A puts A/2 at the positive frequency, hence the factor 2. Dividing
    // by the summed window weights undoes the window's own attenuation.
    return 2.0 * std::abs(sum) / weight;
}

double Capture::rms(double from, double to) const
{
    auto [a, b] = Range(*this, from, to);
    if (b <= a) return 0.0;
    double sum = 0.0;
    for (size_t i = a; i < b; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(b - a));
}

int Capture::strongest(const std::vector<double>& frequencies, double from, double to, double floor) const
{
    int best = -1;
    double bestLevel = floor;
    for (size_t i = 0; i < frequencies.size(); ++i) {
        double l = level(frequencies[i], from, to);
        // Starting from the floor rejects weak tones: with a floor of 0.03, levels 0.02, 0.10 and
        // 0.05 give index 1. On an exact tie the later frequency wins.
        if (l >= bestLevel) {
            best = static_cast<int>(i);
            bestLevel = l;
        }
    }
    return best;
}

double Capture::largestStep(double from, double to) const
{
    auto [a, b] = Range(*this, from, to);
    double step = 0.0;
    // Starts one past the first sample, so the step into the window is not counted. A steady 440
    // Hz tone of amplitude 0.3 at 44100 Hz steps by at most about 0.019, and a click stands out
    // above that.
    for (size_t i = a + 1; i < b; ++i)
        step = std::max(step, static_cast<double>(std::fabs(samples[i] - samples[i - 1])));
    return step;
}

WaveSession::WaveSession()
{
    SoundBank::useDevice(audio::AudioDevicePtr());
    // These checks record a failure and carry on, so the other methods must cope with a null
    // device.
    EXPECT_TRUE(WaveOutputActive()) << "this program should mix into a wave file";
    device_ = audio::OpenDevice();
    EXPECT_TRUE(device_) << "the wave back end did not open";
    if (device_) {
        EXPECT_GE(device_->getMixedTime(), 0.0) << "the device cannot tell its output time";
    }
}

double WaveSession::now() const { return device_ ? device_->getMixedTime() : 0.0; }

void WaveSession::waitUntil(double t) const
{
    if (!device_) return;
    // The limit is the output time still to come plus five seconds, so a stalled device cannot
    // hang the test. From 0.5 s to 2 s it allows 6500 ms, then returns without reporting anything.
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>((t - now()) * 1000) + 5000);
    while (now() < t && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

Capture WaveSession::finish()
{
    SoundBank::useDevice(audio::AudioDevicePtr());
    device_ = audio::AudioDevicePtr();
    Capture capture;
    SF_INFO info{};
    SNDFILE* file = sf_open(setup.output.c_str(), SFM_READ, &info);
    if (!file) {
        ADD_FAILURE() << "no mixed output in " << setup.output;
        return capture;
    }
    std::vector<float> frames(static_cast<size_t>(info.frames) * info.channels);
    sf_count_t got = sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    capture.rate = info.samplerate;
    // Keeps only the frames actually read, and none if the read reports an error.
    capture.samples.resize(static_cast<size_t>(std::max<sf_count_t>(got, 0)));
    for (size_t i = 0; i < capture.samples.size(); ++i) {
        float sum = 0.0f;
        for (int c = 0; c < info.channels; ++c) sum += frames[i * info.channels + c];
        // Averaging means a tone heard in one of two channels measures half its level there: 0.3
        // and 0 give 0.15.
        capture.samples[i] = sum / static_cast<float>(info.channels);
    }
    return capture;
}

}  // namespace wavetest

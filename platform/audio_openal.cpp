// The output device and output streams on OpenAL Soft.
//
// Each device has one mutex. Every OpenAL call on the device's context, and
// every change to a stream's queue bookkeeping, happens while holding it, on
// whichever thread: the caller's or the device's refill thread. The context is
// made current per thread (ALC_EXT_thread_local_context), so two devices can
// live side by side.
//
// OpenAL itself is loaded when the first device opens, not with the game:
// the game opens its device only once its first frame is on screen.
#define AL_NO_PROTOTYPES
#define ALC_NO_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/library_calls.h"

namespace audio {
namespace {

// The OpenAL calls the layer makes, each its pointer into the library.
#define TAVORINE_OPENAL_CALLS(X)                      \
    X(LPALCOPENDEVICE, alcOpenDevice)                 \
    X(LPALCCLOSEDEVICE, alcCloseDevice)               \
    X(LPALCCREATECONTEXT, alcCreateContext)           \
    X(LPALCDESTROYCONTEXT, alcDestroyContext)         \
    X(LPALCMAKECONTEXTCURRENT, alcMakeContextCurrent) \
    X(LPALCGETCURRENTCONTEXT, alcGetCurrentContext)   \
    X(LPALCISEXTENSIONPRESENT, alcIsExtensionPresent) \
    X(LPALCGETPROCADDRESS, alcGetProcAddress)         \
    X(LPALCGETSTRING, alcGetString)                   \
    X(LPALGETERROR, alGetError)                       \
    X(LPALGETENUMVALUE, alGetEnumValue)               \
    X(LPALGENBUFFERS, alGenBuffers)                   \
    X(LPALDELETEBUFFERS, alDeleteBuffers)             \
    X(LPALBUFFERDATA, alBufferData)                   \
    X(LPALGENSOURCES, alGenSources)                   \
    X(LPALDELETESOURCES, alDeleteSources)             \
    X(LPALSOURCEI, alSourcei)                         \
    X(LPALSOURCEF, alSourcef)                         \
    X(LPALSOURCE3F, alSource3f)                       \
    X(LPALGETSOURCEI, alGetSourcei)                   \
    X(LPALSOURCEPLAY, alSourcePlay)                   \
    X(LPALSOURCEPLAYV, alSourcePlayv)                 \
    X(LPALSOURCEPAUSE, alSourcePause)                 \
    X(LPALSOURCESTOP, alSourceStop)                   \
    X(LPALSOURCEREWIND, alSourceRewind)               \
    X(LPALSOURCEQUEUEBUFFERS, alSourceQueueBuffers)   \
    X(LPALSOURCEUNQUEUEBUFFERS, alSourceUnqueueBuffers)

#define TAVORINE_OPENAL_POINTER(type, name) type name = nullptr;
TAVORINE_OPENAL_CALLS(TAVORINE_OPENAL_POINTER)
#undef TAVORINE_OPENAL_POINTER

// True once every call is there; the library stays loaded for the run.
// Without it (not installed, too old) there is no device.
bool LoadOpenAl()
{
#define TAVORINE_OPENAL_LOOK_UP(type, name) TAVORINE_LOOK_UP_CALL(name)
    static platform::LibraryCalls openAl(
        "libopenal.so.1", [](void* library, bool& all) { TAVORINE_OPENAL_CALLS(TAVORINE_OPENAL_LOOK_UP) });
#undef TAVORINE_OPENAL_LOOK_UP
    return openAl.load();
}

class StreamedSound;

class Device final : public AudioDevice {
public:
    Device(ALCdevice* device, ALCcontext* context) : device_(device), context_(context)
    {
        setThreadContext_ =
            reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(alcGetProcAddress(device_, "alcSetThreadContext"));
        if (!alcIsExtensionPresent(device_, "ALC_EXT_thread_local_context")) setThreadContext_ = nullptr;
        if (alcIsExtensionPresent(device_, "ALC_SOFT_device_clock"))
            getInteger64_ =
                reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device_, "alcGetInteger64vSOFT"));
        fillChangePool();
    }

    const char* getName() override
    {
        const char* name = alcGetString(device_, ALC_DEVICE_SPECIFIER);
        return name ? name : "";
    }

    double getMixedTime() override
    {
        if (!getInteger64_) return -1.0;
        ALCint64SOFT ns = 0;
        getInteger64_(device_, ALC_DEVICE_CLOCK_SOFT, 1, &ns);
        return static_cast<double>(ns) * 1e-9;
    }

    // Holds the device's mutex with its context current on this thread.
    class Lock {
    public:
        explicit Lock(Device& device) : lock_(device.mutex_) { device.bind(); }

    private:
        std::lock_guard<std::mutex> lock_;
    };

    // Both under Lock.
    void addStreamed(StreamedSound* sound);
    void removeStreamed(StreamedSound* sound);

private:
    ~Device() override
    {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        if (refill_.joinable()) refill_.join();
        {
            Lock lock(*this);
            if (poolSources_[0]) alDeleteSources(kPoolSources, poolSources_);
            if (silence_) alDeleteBuffers(1, &silence_);
        }
        if (setThreadContext_) setThreadContext_(nullptr);
        if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    void bind()
    {
        if (setThreadContext_)
            setThreadContext_(context_);
        else if (alcGetCurrentContext() != context_)
            alcMakeContextCurrent(context_);
    }

    void refillLoop();

    // Fills OpenAL Soft's pool of change containers (see its definition).
    void fillChangePool();

    ALCdevice* device_;
    ALCcontext* context_;
    PFNALCSETTHREADCONTEXTPROC setThreadContext_ = nullptr;
    LPALCGETINTEGER64VSOFT getInteger64_ = nullptr;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<StreamedSound*> streamed_;
    std::thread refill_;
    bool quit_ = false;
    static constexpr int kPoolSources = 16;
    ALuint poolSources_[kPoolSources] = {};
    ALuint silence_ = 0;
};

ALenum FormatFor(int channels)
{
    switch (channels) {
    case 1: return AL_FORMAT_MONO16;
    case 2: return AL_FORMAT_STEREO16;
    case 4: return alGetEnumValue("AL_FORMAT_QUAD16");
    case 6: return alGetEnumValue("AL_FORMAT_51CHN16");
    case 7: return alGetEnumValue("AL_FORMAT_61CHN16");
    case 8: return alGetEnumValue("AL_FORMAT_71CHN16");
    default: return AL_NONE;
    }
}

// An OpenAL source set up to play the sound as it is, unplaced.
ALuint NewSource()
{
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return 0;
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    return source;
}

ALint SourceState(ALuint source)
{
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

// OpenAL Soft hands each change to a playing sound (its start, its
// volume) to the mixer in a container from a pool that grows, allocating
// in the frame, whenever more changes wait for a mix than ever before: a
// landing's sounds started together, say. A container comes back once
// the mixer has taken its change: silent sounds all started at once, and
// waited for until the mixer has played them (a pass of it), fill the pool
// while the device opens instead (on the thread that opens it).
void Device::fillChangePool()
{
    Lock lock(*this);
    alGetError();
    static const short kSilence[1] = {};
    alGenBuffers(1, &silence_);
    if (alGetError() != AL_NO_ERROR) {
        silence_ = 0;
        return;
    }
    alBufferData(silence_, AL_FORMAT_MONO16, kSilence, sizeof kSilence, 44100);
    alGenSources(kPoolSources, poolSources_);
    if (alGetError() != AL_NO_ERROR) {
        poolSources_[0] = 0;
        return;
    }
    for (ALuint source : poolSources_) alSourcei(source, AL_BUFFER, ALint(silence_));
    alSourcePlayv(kPoolSources, poolSources_);
    if (alGetError() != AL_NO_ERROR) return;
    // Bounded: a stalled mixer costs the pool, not the start.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < giveUp &&
           std::any_of(std::begin(poolSources_), std::end(poolSources_),
                       [](ALuint source) { return SourceState(source) == AL_PLAYING; }))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A sound decoded into one buffer.
// What both kinds of output stream share: their OpenAL source on a device,
// its length, and the repeat and volume settings with their accessors.
class SourceStream : public OutputStream {
public:
    bool getRepeat() override
    {
        Device::Lock lock(*device_);
        return repeat_;
    }

    void setVolume(float volume) override
    {
        Device::Lock lock(*device_);
        // Held to 0..1; anything else, NaN included, is silence.
        volume_ = volume > 0.0f ? std::min(volume, 1.0f) : 0.0f;
        alSourcef(alSource_, AL_GAIN, volume_);
    }

    float getVolume() override
    {
        Device::Lock lock(*device_);
        return volume_;
    }

    int getLength() override { return length_; }

protected:
    SourceStream(Device* device, ALuint alSource, int length) : device_(device), alSource_(alSource), length_(length) {}

    RefPtr<Device> device_;
    ALuint alSource_;
    int length_;
    bool repeat_ = false;
    float volume_ = 1.0f;
};

class WholeSound final : public SourceStream {
public:
    WholeSound(Device* device, ALuint source, ALuint buffer, int length)
        : SourceStream(device, source, length), buffer_(buffer)
    {
    }

    void play() override
    {
        Device::Lock lock(*device_);
        if (SourceState(alSource_) == AL_PLAYING) return;
        alSourcePlay(alSource_);
        pending_ = -1;
    }

    void stop() override
    {
        Device::Lock lock(*device_);
        if (SourceState(alSource_) == AL_PLAYING) alSourcePause(alSource_);
    }

    bool isPlaying() override
    {
        Device::Lock lock(*device_);
        return SourceState(alSource_) == AL_PLAYING;
    }

    void setRepeat(bool repeat) override
    {
        Device::Lock lock(*device_);
        repeat_ = repeat;
        alSourcei(alSource_, AL_LOOPING, repeat ? AL_TRUE : AL_FALSE);
    }

    void setPosition(int frame) override
    {
        Device::Lock lock(*device_);
        frame = std::clamp(frame, 0, length_ - 1);
        ALint state = SourceState(alSource_);
        if (state == AL_PLAYING || state == AL_PAUSED) {
            alSourcei(alSource_, AL_SAMPLE_OFFSET, frame);
        } else {
            // Stopped or never played: OpenAL keeps the offset for the next
            // start.
            alSourceRewind(alSource_);
            if (frame > 0) alSourcei(alSource_, AL_SAMPLE_OFFSET, frame);
            pending_ = frame;
        }
    }

    int getPosition() override
    {
        Device::Lock lock(*device_);
        ALint state = SourceState(alSource_);
        if (state != AL_PLAYING && state != AL_PAUSED) return pending_ > 0 ? pending_ : 0;
        ALint offset = 0;
        alGetSourcei(alSource_, AL_SAMPLE_OFFSET, &offset);
        return offset;
    }

private:
    ~WholeSound() override
    {
        Device::Lock lock(*device_);
        alSourceStop(alSource_);
        alDeleteSources(1, &alSource_);
        alDeleteBuffers(1, &buffer_);
    }

    ALuint buffer_;
    int pending_ = -1;
};

// A sound decoded while it plays: a short queue of buffers that the device's
// refill thread keeps topped up. Looping carries on from the top of the file
// inside the same buffer, so the loop has no gap.
class StreamedSound final : public SourceStream {
public:
    static constexpr int kBuffers = 4;

    StreamedSound(Device* device, const SampleSourcePtr& source, ALuint alSource, const ALuint (&buffers)[kBuffers],
                  ALenum format)
        : SourceStream(device, alSource, source->getLength()),
          source_(source),
          format_(format),
          channels_(source->getChannelCount()),
          rate_(source->getSampleRate())
    {
        std::copy(std::begin(buffers), std::end(buffers), buffers_);
        free_.assign(std::begin(buffers), std::end(buffers));
        // A fixed time per buffer (the rate is one OpenSound accepted).
        chunkFrames_ = std::max(256, static_cast<int>(rate_ * kStreamChunkSeconds));
        scratch_.resize(static_cast<size_t>(chunkFrames_) * channels_);
        source_->setPosition(0);
    }

    int bufferMilliseconds() const { return int(int64_t(chunkFrames_) * 1000 / std::max(rate_, 1)); }

    // Called once the object is fully built; after this the refill thread
    // sees it.
    void registerWithDevice()
    {
        Device::Lock lock(*device_);
        device_->addStreamed(this);
    }

    void play() override
    {
        Device::Lock lock(*device_);
        service();
        if (active_ && SourceState(alSource_) == AL_PLAYING) return;
        active_ = true;
        fill();
        if (queue_.empty()) {
            active_ = false;
            return;
        }
        alSourcePlay(alSource_);
    }

    void stop() override
    {
        Device::Lock lock(*device_);
        // What was heard is taken back and a sound played to its end is
        // rewound, as in service(), but nothing more is decoded and queued
        // for a sound about to stop: queueing allocates, and on the caller's
        // thread (a frame's) it would depend on how far the refill thread got.
        if (active_) {
            reclaim();
            const ALint state = SourceState(alSource_);
            if (queue_.empty() && ended_ && state != AL_PLAYING && state != AL_PAUSED) rewind();
        }
        active_ = false;
        if (SourceState(alSource_) == AL_PLAYING) alSourcePause(alSource_);
    }

    bool isPlaying() override
    {
        Device::Lock lock(*device_);
        service();
        return active_;
    }

    void setRepeat(bool repeat) override
    {
        Device::Lock lock(*device_);
        repeat_ = repeat;
        if (repeat) ended_ = false;
    }

    void setPosition(int frame) override
    {
        Device::Lock lock(*device_);
        flush();
        frame = std::clamp(frame, 0, length_);
        source_->setPosition(frame);
        decodePos_ = source_->getPosition();
        ended_ = false;
        if (active_) {
            fill();
            if (!queue_.empty()) alSourcePlay(alSource_);
        }
    }

    int getPosition() override
    {
        Device::Lock lock(*device_);
        service();
        if (queue_.empty()) return static_cast<int>(decodePos_ % length_);
        ALint offset = 0;
        alGetSourcei(alSource_, AL_SAMPLE_OFFSET, &offset);
        return static_cast<int>((queue_.front().start + offset) % length_);
    }

    // Under Lock, from the refill thread or a call: take back the buffers
    // that have been heard, decode more, restart after a starved queue and
    // notice the end of a sound that does not repeat.
    void service()
    {
        if (!active_) return;
        reclaim();
        fill();
        ALint state = SourceState(alSource_);
        if (state == AL_PLAYING || state == AL_PAUSED) return;
        if (!queue_.empty()) {
            alSourcePlay(alSource_);  // the queue ran dry before it was topped up
        } else if (ended_) {
            rewind();
        }
    }

private:
    struct Chunk {
        ALuint buffer;
        int64_t start;  // position of its first frame in the sound
    };

    ~StreamedSound() override
    {
        Device::Lock lock(*device_);
        device_->removeStreamed(this);
        alSourceStop(alSource_);
        alSourcei(alSource_, AL_BUFFER, 0);
        alDeleteSources(1, &alSource_);
        alDeleteBuffers(kBuffers, buffers_);
    }

    // Played to its end: rewound, ready to play again.
    void rewind()
    {
        active_ = false;
        flush();
        source_->setPosition(0);
        decodePos_ = 0;
        ended_ = false;
    }

    void reclaim()
    {
        ALint processed = 0;
        alGetSourcei(alSource_, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0 && !queue_.empty()) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(alSource_, 1, &buffer);
            queue_.pop_front();
            free_.push_back(buffer);
        }
    }

    // Decodes into every free buffer and queues it.
    void fill()
    {
        while (!free_.empty() && !ended_) {
            int64_t start = decodePos_;
            int got = 0;
            bool rewound = false;
            while (got < chunkFrames_) {
                int n = source_->read(chunkFrames_ - got, scratch_.data() + static_cast<size_t>(got) * channels_);
                if (n > 0) {
                    got += n;
                    decodePos_ = source_->getPosition();
                    rewound = false;
                    continue;
                }
                // At the end: go round again, or finish. (Twice in a row
                // without a frame means the file gives nothing more.)
                if (!repeat_ || rewound) {
                    ended_ = true;
                    break;
                }
                source_->setPosition(0);
                decodePos_ = 0;
                rewound = true;
            }
            if (got == 0) break;
            ALuint buffer = free_.back();
            free_.pop_back();
            alBufferData(buffer, format_, scratch_.data(),
                         static_cast<ALsizei>(static_cast<size_t>(got) * channels_ * sizeof(short)), rate_);
            alSourceQueueBuffers(alSource_, 1, &buffer);
            queue_.push_back({buffer, start});
        }
    }

    // Empties the queue, leaving the source stopped.
    void flush()
    {
        alSourceStop(alSource_);
        alSourcei(alSource_, AL_BUFFER, 0);
        for (const Chunk& chunk : queue_) free_.push_back(chunk.buffer);
        queue_.clear();
    }

    SampleSourcePtr source_;
    ALuint buffers_[kBuffers] = {};
    ALenum format_;
    int channels_;
    int rate_;
    int chunkFrames_ = 0;
    std::vector<short> scratch_;
    std::deque<Chunk> queue_;  // in the order OpenAL plays them
    std::vector<ALuint> free_;
    int64_t decodePos_ = 0;  // where the next decoded frame comes from
    bool active_ = false;    // meant to be sounding
    bool ended_ = false;     // the decoder reached the end, no repeat
};

void Device::addStreamed(StreamedSound* sound)
{
    streamed_.push_back(sound);
    if (refill_.joinable()) return;
    try {
        refill_ = std::thread([this] { refillLoop(); });
    } catch (const std::system_error&) {
        // No thread to be had: streams are still topped up on every call
        // into them, which keeps music going as long as the frame loop runs.
    }
}

void Device::removeStreamed(StreamedSound* sound)
{
    streamed_.erase(std::remove(streamed_.begin(), streamed_.end(), sound), streamed_.end());
}

void Device::refillLoop()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
        bind();
        // Half the shortest buffer: a buffer played out is refilled while
        // three more are still queued, and a late wake still finds sound
        // queued, without waking a hundred times a second.
        int wait = 50;
        for (StreamedSound* sound : streamed_) {
            sound->service();
            wait = std::min(wait, sound->bufferMilliseconds() / 2);
        }
        wake_.wait_for(lock, std::chrono::milliseconds(std::max(wait, 5)), [this] { return quit_; });
    }
    if (setThreadContext_) setThreadContext_(nullptr);
}

}  // namespace

AudioDevicePtr OpenDevice()
{
    if (!LoadOpenAl()) return {};
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return {};
    // No effect slots: the game plays its sounds dry. OpenAL Soft keeps
    // each voice's send state from the start, most of a megabyte.
    const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context) {
        alcCloseDevice(device);
        return {};
    }
    return AudioDevicePtr(new Device(device, context));
}

namespace {

// Decodes the whole source into a buffer that grows with what is decoded, up
// to kWholeSoundFrameLimit frames; true when more was left.
bool DecodeWhole(SampleSource& source, int channels, std::vector<short>& samples, int& frames)
{
    constexpr int kPiece = 1 << 16;
    source.setPosition(0);
    frames = 0;
    samples.clear();
    while (frames < kWholeSoundFrameLimit) {
        const int want = std::min(kPiece, kWholeSoundFrameLimit - frames);
        samples.resize(static_cast<size_t>(frames + want) * channels);
        const int n = source.read(want, samples.data() + static_cast<size_t>(frames) * channels);
        if (n <= 0) break;
        frames += std::min(n, want);
    }
    samples.resize(static_cast<size_t>(frames) * channels);
    samples.shrink_to_fit();
    if (frames < kWholeSoundFrameLimit) return false;
    std::vector<short> probe(static_cast<size_t>(channels));
    return source.read(1, probe.data()) > 0;
}

}  // namespace

bool IsPlayable(const SampleSourcePtr& source, std::string* problem)
{
    std::string ignored;
    std::string& why = problem ? *problem : ignored;
    if (!source) {
        if (why.empty()) why = "no sound";
        return false;
    }
    const int channels = source->getChannelCount();
    const int rate = source->getSampleRate();
    if (rate < kMinSampleRate || rate > kMaxSampleRate || channels < 1 || channels > kMaxChannels) {
        why = "a rate of " + std::to_string(rate) + " Hz with " + std::to_string(channels) + " channels is not played";
        return false;
    }
    if (source->getLength() <= 0) {
        why = "it holds no sound";
        return false;
    }
    return true;
}

OutputStreamPtr OpenSound(const AudioDevicePtr& device, const SampleSourcePtr& source, bool streaming,
                          std::string* problem)
{
    std::string ignored;
    std::string& why = problem ? *problem : ignored;
    if (!device) {
        why = "no audio device";
        return {};
    }
    if (!IsPlayable(source, &why)) return {};
    Device* dev = static_cast<Device*>(device.get());
    const int channels = source->getChannelCount();
    const int rate = source->getSampleRate();

    if (!streaming) {
        std::vector<short> samples;
        int got = 0;
        const bool cut = DecodeWhole(*source, channels, samples, got);
        if (got <= 0) {
            why = "it holds no sound";
            return {};
        }

        Device::Lock lock(*dev);
        ALenum format = FormatFor(channels);
        if (format == AL_NONE || format == -1) return {};
        alGetError();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR) {
            why = "the audio device has no room for it";
            return {};
        }
        alBufferData(buffer, format, samples.data(),
                     static_cast<ALsizei>(static_cast<size_t>(got) * channels * sizeof(short)), rate);
        ALuint alSource = alGetError() == AL_NO_ERROR ? NewSource() : 0;
        if (!alSource) {
            alDeleteBuffers(1, &buffer);
            why = "the audio device has no room for it";
            return {};
        }
        alSourcei(alSource, AL_BUFFER, static_cast<ALint>(buffer));
        if (cut) why = "cut at " + std::to_string(kWholeSoundFrameLimit / rate / 60) + " minutes";
        return OutputStreamPtr(new WholeSound(dev, alSource, buffer, got));
    }

    ALenum format;
    ALuint alSource;
    ALuint buffers[StreamedSound::kBuffers] = {};
    {
        Device::Lock lock(*dev);
        format = FormatFor(channels);
        if (format == AL_NONE || format == -1) return {};
        alGetError();
        alGenBuffers(StreamedSound::kBuffers, buffers);
        if (alGetError() != AL_NO_ERROR) {
            why = "the audio device has no room for it";
            return {};
        }
        alSource = NewSource();
        if (!alSource) {
            alDeleteBuffers(StreamedSound::kBuffers, buffers);
            why = "the audio device has no room for it";
            return {};
        }
    }
    auto* sound = new StreamedSound(dev, source, alSource, buffers, format);
    OutputStreamPtr result(sound);
    sound->registerWithDevice();
    return result;
}

}  // namespace audio

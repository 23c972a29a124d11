// Audio layer in the shape the sound bank expects: a device, sample sources
// and reference-counted output streams, on OpenAL Soft and libsndfile.
//
// Every object is reference counted; hold them in RefPtr. Failures give null
// pointers and nothing else: no device, a missing or unreadable file, a
// format the device cannot play.
#pragma once

#include <atomic>
#include <string>
#include <utility>

namespace audio {

class RefCounted {
public:
    void ref() { count_.fetch_add(1, std::memory_order_relaxed); }
    void unref()
    {
        if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

protected:
    RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;
    virtual ~RefCounted() = default;

private:
    std::atomic<int> count_{0};
};

// Intrusive reference to a RefCounted object.
template <class T>
class RefPtr {
public:
    constexpr RefPtr() = default;
    RefPtr(T* p) : p_(p)
    {
        if (p_) p_->ref();
    }
    RefPtr(const RefPtr& o) : p_(o.p_)
    {
        if (p_) p_->ref();
    }
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~RefPtr()
    {
        if (p_) p_->unref();
    }
    RefPtr& operator=(RefPtr o) noexcept
    {
        std::swap(p_, o.p_);
        return *this;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

// An open output device with its mixer.
class AudioDevice : public RefCounted {
public:
    virtual const char* getName() = 0;
    // Seconds of output the device has mixed since it opened, or a negative
    // value when the device cannot tell. Lines up calls with what was heard.
    virtual double getMixedTime() = 0;
};
using AudioDevicePtr = RefPtr<AudioDevice>;

// Decoded sample frames read from a sound file. A source that feeds a
// streamed sound belongs to that stream from then on; give each streamed
// sound its own source.
class SampleSource : public RefCounted {
public:
    virtual int getChannelCount() = 0;
    virtual int getSampleRate() = 0;
    virtual int getLength() = 0;  // frames
    virtual void setPosition(int frame) = 0;
    virtual int getPosition() = 0;
    // Reads up to `frames` frames of interleaved signed 16-bit samples into
    // `buffer` (frames * channels values); returns the frames read, 0 at the
    // end.
    virtual int read(int frames, short* buffer) = 0;
};
using SampleSourcePtr = RefPtr<SampleSource>;

// One playing voice. Positions are in sample frames of the sound.
class OutputStream : public RefCounted {
public:
    virtual void play() = 0;       // resumes where it stands
    virtual void stop() = 0;       // keeps the position
    virtual bool isPlaying() = 0;  // false once a sound has ended
    virtual void setRepeat(bool repeat) = 0;
    virtual bool getRepeat() = 0;
    virtual void setVolume(float volume) = 0;  // 0..1, linear; starts at 1
    virtual float getVolume() = 0;
    virtual void setPosition(int frame) = 0;  // 0 rewinds
    virtual int getPosition() = 0;
    virtual int getLength() = 0;  // frames
};
using OutputStreamPtr = RefPtr<OutputStream>;

// What the layer plays. A file's header is not trusted beyond these: sounds
// at other rates or with more channels are refused.
constexpr int kMinSampleRate = 8000;
constexpr int kMaxSampleRate = 192000;
constexpr int kMaxChannels = 2;
// A whole (not streamed) sound is decoded up to this many frames, ten
// minutes at 48 kHz, and cut there.
constexpr int kWholeSoundFrameLimit = 10 * 60 * 48000;
// A streamed sound is decoded a tenth of a second at a time.
constexpr double kStreamChunkSeconds = 0.1;

// The default output device; null when there is none.
AudioDevicePtr OpenDevice();

// A sound file (WAV, Ogg Vorbis, FLAC, ...), its format detected from its
// contents; null when it cannot be read or is refused, with the reason in
// *problem when given.
SampleSourcePtr OpenSampleSource(const char* path, std::string* problem = nullptr);

// Whether OpenSound would take `source` by what its header says (rate,
// channels, length), with the reason in *problem when not: a sound can be
// refused before any device is open.
bool IsPlayable(const SampleSourcePtr& source, std::string* problem = nullptr);

// A stream on `device` playing `source`: decoded whole into one buffer, or
// streamed (decoded while it plays, by the device's refill thread, so it
// plays on while the caller's thread is busy). The source may be released
// afterwards. Null when the device or source is null, the source is refused
// or OpenAL fails, with the reason in *problem when given; a whole sound cut
// at kWholeSoundFrameLimit opens and says so in *problem.
//
// A whole sound's buffer grows with what is decoded, never with what the
// file's header claims.
OutputStreamPtr OpenSound(const AudioDevicePtr& device, const SampleSourcePtr& source, bool streaming,
                          std::string* problem = nullptr);

}  // namespace audio

// Sample sources on libsndfile: the container and codec are recognised from
// the file's contents, not its name.
#include <sndfile.h>

#include <algorithm>
#include <climits>

#include "platform/audio.h"

namespace audio {
namespace {

class FileSource final : public SampleSource {
public:
    FileSource(SNDFILE* file, const SF_INFO& info) : file_(file), info_(info) {}

    int getChannelCount() override { return info_.channels; }
    int getSampleRate() override { return info_.samplerate; }
    int getLength() override { return static_cast<int>(info_.frames); }

    void setPosition(int frame) override
    {
        frame = std::clamp(frame, 0, getLength());
        if (sf_seek(file_, frame, SEEK_SET) >= 0) position_ = frame;
    }

    int getPosition() override { return position_; }

    int read(int frames, short* buffer) override
    {
        if (frames <= 0) return 0;
        sf_count_t got = sf_readf_short(file_, buffer, frames);
        if (got < 0) got = 0;
        position_ += static_cast<int>(got);
        return static_cast<int>(got);
    }

private:
    ~FileSource() override { sf_close(file_); }

    SNDFILE* file_;
    SF_INFO info_;
    int position_ = 0;
};

}  // namespace

SampleSourcePtr OpenSampleSource(const char* path)
{
    if (!path || !*path) return {};
    SF_INFO info{};
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (!file) return {};
    // Up to 7.1 channels; a length the stream positions can count.
    if (info.channels < 1 || info.channels > 8 || info.samplerate <= 0 ||
        info.frames <= 0 || info.frames > INT_MAX || !info.seekable) {
        sf_close(file);
        return {};
    }
    // Float data beyond full scale is clipped rather than wrapped around when
    // it is turned into 16-bit samples.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return SampleSourcePtr(new FileSource(file, info));
}

}  // namespace audio

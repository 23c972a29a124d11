// Sample sources on libsndfile: the container and codec are recognised from
// the file's contents, not its name.
#include <sndfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "engine/opened_files.h"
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

SampleSourcePtr OpenSampleSource(const char* path, std::string* problem)
{
    std::string ignored;
    std::string& why = problem ? *problem : ignored;
    if (!path || !*path) {
        why = "no file name";
        return {};
    }
    // A pipe in a sound's place would hold the start for good, a device
    // would be read without end: only a regular file goes to libsndfile.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st;
    const bool regular = fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (fd >= 0) close(fd);
    if (fd >= 0 && !regular) {
        why = "not a regular file";
        return {};
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (!file) {
        why = access(path, F_OK) != 0 ? "not found"
                                      : std::string("not a sound file that can be read (") + sf_strerror(nullptr) + ")";
        return {};
    }
    NoteFileOpened(path);
    if (info.samplerate < kMinSampleRate || info.samplerate > kMaxSampleRate) {
        why = "its sample rate of " + std::to_string(info.samplerate) + " Hz is outside " +
              std::to_string(kMinSampleRate / 1000) + " to " + std::to_string(kMaxSampleRate / 1000) + " kHz";
    } else if (info.channels < 1 || info.channels > kMaxChannels) {
        why = "it has " + std::to_string(info.channels) + " channels; at most " + std::to_string(kMaxChannels) +
              " are played";
    } else if (info.frames <= 0) {
        why = "it holds no sound";
    } else if (info.frames > INT_MAX) {
        why = "it is too long";
    } else if (!info.seekable) {
        why = "it cannot be rewound (not seekable)";
    } else {
        // Float data beyond full scale is clipped rather than wrapped around
        // when it is turned into 16-bit samples.
        sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        return SampleSourcePtr(new FileSource(file, info));
    }
    sf_close(file);
    return {};
}

}  // namespace audio

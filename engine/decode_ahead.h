// Pictures decoded on the engine's worker thread before they are first
// drawn, so that the first screen's decoding goes on while start-up does the
// rest.
#pragma once

#include <SDL.h>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "engine/worker.h"

namespace engine {

struct DecodedPicture {
    SDL_Surface* surface = nullptr;  // ARGB, the taker's to free; null when it did not decode
    bool opaque = false;             // every texel has full alpha
    std::string problem;             // why it did not decode
};

// The picture in `bytes` decoded here and now, looked at for opacity.
DecodedPicture DecodeWhole(const void* bytes, size_t length);

class DecodeAhead {
public:
    struct Job {
        const void* key;    // whatever the caller knows the picture by
        const void* bytes;  // the file, untouched and kept until taken or forgotten
        size_t length;
    };

    // Decodes on `worker`'s thread, which must outlive it.
    explicit DecodeAhead(Worker& worker) : worker_(worker) {}
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;
    ~DecodeAhead() { stop(); }

    // Hands the pictures over, decoded the largest first.
    void add(const std::vector<Job>& jobs);
    // The picture decoded, as soon as the thread is done with it (here and
    // now when there is no thread to spare). False when `key` was not
    // handed over (or was taken already).
    bool take(const void* key, DecodedPicture& out);
    // Drops the picture, waiting for the thread if it is decoding it.
    void forget(const void* key);
    // Whether anything handed over is still to be taken.
    bool busy();
    // Drops everything not taken and waits for the thread to be done.
    void stop();

private:
    struct Entry {
        Job job;
        enum class State { Waiting, Decoding, Done } state = State::Waiting;
        DecodedPicture result;
    };
    void run();
    std::vector<Entry>::iterator find(const void* key);

    Worker& worker_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Entry> entries_;
    bool threadRunning_ = false;  // the worker is running run()
};

}  // namespace engine

#include "engine/decode_ahead.h"

#include <algorithm>
#include <cstdint>

#include "engine/engine_impl.h"

namespace engine {

DecodedPicture DecodeWhole(const void* bytes, size_t length)
{
    DecodedPicture d;
    d.surface = DecodePicture(bytes, length, d.problem);
    if (d.surface) d.opaque = AllOpaque(d.surface);
    return d;
}

std::vector<DecodeAhead::Entry>::iterator DecodeAhead::find(const void* key)
{
    return std::find_if(entries_.begin(), entries_.end(), [key](const Entry& e) { return e.job.key == key; });
}

void DecodeAhead::add(const std::vector<Job>& jobs)
{
    if (jobs.empty()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    for (const Job& job : jobs)
        if (job.bytes && find(job.key) == entries_.end()) entries_.push_back(Entry{job, Entry::State::Waiting, {}});
    if (threadRunning_) {
        changed_.notify_all();
        return;
    }
    // The thread ran out of work and went back to the worker: run() again.
    // Without a thread to spare, each is decoded when taken.
    threadRunning_ = worker_.post([this] { run(); });
}

void DecodeAhead::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        auto next = entries_.end();
        for (auto e = entries_.begin(); e != entries_.end(); ++e)
            if (e->state == Entry::State::Waiting && (next == entries_.end() || e->job.length > next->job.length))
                next = e;
        if (next == entries_.end()) break;
        next->state = Entry::State::Decoding;
        const Job job = next->job;
        lock.unlock();
        DecodedPicture result = DecodeWhole(job.bytes, job.length);
        lock.lock();
        // Entries may have moved while unlocked; the key still finds it (a
        // picture being decoded is never dropped, only waited for).
        auto e = find(job.key);
        e->result = std::move(result);
        e->state = Entry::State::Done;
        changed_.notify_all();
    }
    threadRunning_ = false;
    changed_.notify_all();
    lock.unlock();
    // What SDL kept for this thread (the error a damaged picture set): a
    // thread SDL did not start is not cleaned up after by SDL.
    SDL_TLSCleanup();
}

bool DecodeAhead::take(const void* key, DecodedPicture& out)
{
    std::unique_lock<std::mutex> lock(mutex_);
    auto e = find(key);
    if (e == entries_.end()) return false;
    // Waited for even when the thread has not begun it: which thread decodes
    // which picture never depends on timing (the main thread's allocations
    // are counted, and must come out the same in every run).
    if (e->state == Entry::State::Waiting && !threadRunning_) {
        const Job job = e->job;
        entries_.erase(e);
        lock.unlock();
        out = DecodeWhole(job.bytes, job.length);
        return true;
    }
    changed_.wait(lock, [&] { return find(key)->state == Entry::State::Done; });
    e = find(key);
    out = std::move(e->result);
    entries_.erase(e);
    return true;
}

void DecodeAhead::forget(const void* key)
{
    std::unique_lock<std::mutex> lock(mutex_);
    auto e = find(key);
    if (e == entries_.end()) return;
    if (e->state == Entry::State::Decoding) {
        changed_.wait(lock, [&] { return find(key)->state == Entry::State::Done; });
        e = find(key);
    }
    SDL_FreeSurface(e->result.surface);
    entries_.erase(e);
}

bool DecodeAhead::busy()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return !entries_.empty();
}

void DecodeAhead::stop()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // What the thread has not begun is dropped; what it is decoding is
    // finished, then it finds nothing left and stops.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const Entry& e) { return e.state == Entry::State::Waiting; }),
                   entries_.end());
    changed_.wait(lock, [this] { return !threadRunning_; });
    for (Entry& e : entries_) SDL_FreeSurface(e.result.surface);
    entries_.clear();
}

}  // namespace engine

// The engine's one thread for work beside the frame loop (the pack's
// deciphering, the first screen's pictures), started with the engine and
// parked until given something. A thread woken when work comes starts at
// once on the free core; one made at that moment waited, on the busy
// core, until the thread that made it yielded (1 to 3 ms, measured).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

class Worker {
public:
    // Starts the thread and waits until it is parked.
    Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    // Runs what was posted, then ends the thread.
    ~Worker();

    // Runs `task` on the thread, after what was posted before it; false
    // when there is no thread to spare, for the caller to run it.
    bool post(std::function<void()> task);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> tasks_;
    bool parked_ = false;
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace engine

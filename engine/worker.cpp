#include "engine/worker.h"

#include <system_error>
#include <utility>

namespace engine {

Worker::Worker()
{
    try {
        thread_ = std::thread(&Worker::run, this);
    } catch (const std::system_error&) {
        return;
    }
    // Waiting lets the new thread run at once, here, as far as its first
    // wait; from then on it is woken wherever a core is free.
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return parked_; });
}

Worker::~Worker()
{
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

bool Worker::post(std::function<void()> task)
{
    if (!thread_.joinable()) return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    changed_.notify_all();
    return true;
}

void Worker::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    parked_ = true;
    changed_.notify_all();
    for (;;) {
        changed_.wait(lock, [this] { return ending_ || !tasks_.empty(); });
        if (tasks_.empty()) return;  // ending, and nothing left to run
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        task();
        lock.lock();
    }
}

}  // namespace engine

// Audio layer in the shape the sound bank expects: a device, sample sources
// and reference-counted output streams, on OpenAL Soft and libsndfile.
// (Skeleton of the interface; the implementation fills it in.)
#pragma once

#include <atomic>
#include <utility>

namespace audio {

class RefCounted {
public:
    void ref() { count_.fetch_add(1, std::memory_order_relaxed); }
    void unref() {
        if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

protected:
    virtual ~RefCounted() = default;

private:
    std::atomic<int> count_{0};
};

// Intrusive reference to a RefCounted object.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) { if (p_) p_->ref(); }
    RefPtr(const RefPtr& o) : p_(o.p_) { if (p_) p_->ref(); }
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~RefPtr() { if (p_) p_->unref(); }
    RefPtr& operator=(RefPtr o) noexcept { std::swap(p_, o.p_); return *this; }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

class OutputStream : public RefCounted {
public:
    virtual void play() = 0;
    virtual void stop() = 0;  // keeps the position
    virtual bool isPlaying() = 0;
    virtual void setRepeat(bool repeat) = 0;
    virtual void setVolume(float volume) = 0;  // 0..1
    virtual float getVolume() = 0;
    virtual void setPosition(int frame) = 0;
    virtual int getPosition() = 0;
};
using OutputStreamPtr = RefPtr<OutputStream>;

}  // namespace audio

// A queue of at most N items in storage of its own: pushing and popping
// never allocate, so input can wait for its frame without touching the heap.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <utility>

namespace engine {

template <typename T, std::size_t N>
class RingBuffer {
    static_assert(N > 0, "a ring holds at least one item");

public:
    static constexpr std::size_t capacity() { return N; }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    bool full() const { return count_ == N; }

    // Oldest first.
    T& operator[](std::size_t i) { return items_[Slot(i)]; }
    const T& operator[](std::size_t i) const { return items_[Slot(i)]; }
    T& front() { return (*this)[0]; }
    T& back() { return (*this)[count_ - 1]; }
    const T& back() const { return (*this)[count_ - 1]; }

    // The caller makes room first: a full ring takes nothing.
    bool push_back(T item)
    {
        if (full()) return false;
        items_[Slot(count_)] = std::move(item);
        ++count_;
        return true;
    }

    // Before the item at `at` (size() appends).
    bool insert(std::size_t at, T item)
    {
        if (full() || at > count_) return false;
        for (std::size_t i = count_; i > at; --i) (*this)[i] = std::move((*this)[i - 1]);
        (*this)[at] = std::move(item);
        ++count_;
        return true;
    }

    T pop_front()
    {
        assert(!empty());
        T item = std::move(items_[head_]);
        head_ = (head_ + 1) % N;
        --count_;
        return item;
    }

    void clear()
    {
        head_ = 0;
        count_ = 0;
    }

private:
    std::size_t Slot(std::size_t i) const { return (head_ + i) % N; }

    std::array<T, N> items_{};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

}  // namespace engine

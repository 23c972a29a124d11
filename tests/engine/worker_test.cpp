#include "engine/worker.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

namespace {

// Tasks run one at a time on the worker's own thread, in the order posted;
// what is still waiting when the worker goes runs before it goes.
TEST(Worker, RunsTasksInOrderOnItsThreadAndFinishesThemAtTheEnd)
{
    std::vector<int> ran;
    std::promise<void> hold;
    std::shared_future<void> held = hold.get_future().share();
    std::thread::id on;
    {
        engine::Worker worker;
        // The first task holds the thread while the rest are posted.
        ASSERT_TRUE(worker.post([&] {
            held.wait();
            on = std::this_thread::get_id();
        }));
        for (int i = 0; i < 50; ++i) ASSERT_TRUE(worker.post([&ran, i] { ran.push_back(i); }));
        hold.set_value();
    }
    ASSERT_EQ(ran.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(ran[size_t(i)], i);
    EXPECT_NE(on, std::this_thread::get_id());
}

}  // namespace

// SPDX-License-Identifier: MIT
#include "ThreadList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace tavlin;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace
{

TEST(ThreadList, reap_joins_an_ended_thread)
{
    ThreadList list;
    std::atomic<bool> ran{false};
    const auto id = list.Start([&] { ran = true; });
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(list.Reap(id));
    EXPECT_TRUE(ran);
    EXPECT_EQ(list.Size(), 0u);
}

TEST(ThreadList, stuck_thread_is_abandoned_after_the_bound_and_finishes_safely)
{
    // What the stuck thread touches is shared with it; after StopAll the test lets go of its
    // copy, so the thread finishing later writes only memory it still owns (ASan checks).
    struct Shared {
        std::atomic<bool> release{false};
        std::atomic<int> after{0};
    };
    auto shared = std::make_shared<Shared>();
    auto list = std::make_unique<ThreadList>();
    list->Start([shared] {
        while (!shared->release)
            std::this_thread::sleep_for(5ms);
        shared->after = 1;
    });
    std::atomic<int> nudges{0};
    const auto start = Clock::now();
    EXPECT_EQ(list->StopAll(300ms, [&] { ++nudges; }), 1u);
    EXPECT_LT(Clock::now() - start, 2s);
    EXPECT_GT(nudges.load(), 0);
    EXPECT_EQ(list->AbandonedCount(), 1u);
    list.reset();

    std::weak_ptr<Shared> watch = shared;
    shared->release = true;
    shared.reset();
    const auto deadline = Clock::now() + 5s;
    while (!watch.expired() && Clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(watch.expired()) << "the abandoned thread should end and drop its share";
}

TEST(ThreadList, closed_list_starts_nothing)
{
    ThreadList list;
    list.Close();
    std::atomic<bool> ran{false};
    EXPECT_EQ(list.Start([&] { ran = true; }), 0u);
    EXPECT_FALSE(ran);
}

TEST(ThreadList, a_thread_may_start_another_while_the_list_stops)
{
    ThreadList list;
    std::atomic<bool> inner{false};
    list.Start([&] {
        std::this_thread::sleep_for(50ms);
        list.Start([&] { inner = true; });
    });
    const auto start = Clock::now();
    list.StopAll(3000ms);
    EXPECT_LT(Clock::now() - start, 2s); // no wait on the list lock
    list.StopAll(3000ms);
    EXPECT_TRUE(inner);
}

} // namespace

namespace
{

// A system out of threads makes std::thread throw; the caller is a window-thread handler, so
// the list answers a failed start instead, and its body never runs.
TEST(ThreadList, a_thread_the_system_cannot_create_is_a_failed_start)
{
    ThreadList list([](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    bool ran = false;
    EXPECT_EQ(list.Start([&] { ran = true; }), 0u);
    EXPECT_EQ(list.Size(), 0u);
    EXPECT_EQ(list.StopAll(), 0u);
    EXPECT_FALSE(ran);
}

} // namespace

// SPDX-License-Identifier: MIT
#include "WaitAbortable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace tavlin;
using Clock = std::chrono::steady_clock;

namespace
{

long ElapsedMs(Clock::time_point since)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

TEST(WaitAbortable, flag_already_set_returns_at_once)
{
    std::atomic<int32_t> a{0}, b{1};
    const auto start = Clock::now();
    EXPECT_TRUE(WaitAbortable(10000, a, b, 300));
    EXPECT_LT(ElapsedMs(start), 1000);
}

TEST(WaitAbortable, only_the_value_1_aborts)
{
    std::atomic<int32_t> a{2}, b{-1};
    EXPECT_FALSE(WaitAbortable(50, a, b, 10));
}

TEST(WaitAbortable, waits_whole_time_including_remainder)
{
    std::atomic<int32_t> a{0}, b{0};
    const auto start = Clock::now();
    EXPECT_FALSE(WaitAbortable(250, a, b, 100)); // two slices and 50 ms unchecked
    EXPECT_GE(ElapsedMs(start), 250);
}

TEST(WaitAbortable, flag_set_later_is_seen_at_next_slice)
{
    std::atomic<int32_t> a{0}, b{0};
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        a.store(1);
    });
    const auto start = Clock::now();
    EXPECT_TRUE(WaitAbortable(20000, a, b, 100));
    EXPECT_LT(ElapsedMs(start), 5000);
    setter.join();
}

TEST(WaitAbortable, wake_signal_ends_a_long_slice)
{
    std::atomic<int32_t> a{0}, b{0};
    WakeSignal wake;
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        b.store(1);
        wake.Notify();
    });
    const auto start = Clock::now();
    EXPECT_TRUE(WaitAbortable(20000, a, b, 20000, &wake)); // one slice of the whole time
    EXPECT_LT(ElapsedMs(start), 5000);
    setter.join();
}

} // namespace

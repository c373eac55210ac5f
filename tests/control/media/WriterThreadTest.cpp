// SPDX-License-Identifier: MIT
#include "WriterThread.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace tavlin;

namespace
{

// Work that waits until the test lets it go, as a write to a hung disk does. The job shares
// it, so a thread still in it after the test finds it whole.
struct HeldJob {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> started;
    std::promise<void> done;

    static WriterThread::Job Job(const std::shared_ptr<HeldJob> &held)
    {
        return [held] {
            held->started.set_value();
            held->released.wait();
            held->done.set_value();
        };
    }
};

TEST(WriterThread, a_full_queue_drops_what_may_be_dropped_and_runs_the_rest_in_order)
{
    auto held = std::make_shared<HeldJob>();
    std::mutex mutex;
    std::vector<std::string> ran;
    const auto note = [&](const char *what) {
        return [&, what] {
            std::lock_guard lock(mutex);
            ran.emplace_back(what);
        };
    };
    {
        WriterThread writer(100);
        writer.Post(HeldJob::Job(held));
        held->started.get_future().wait();
        EXPECT_TRUE(writer.TryPost(note("picture 1"), 60));
        EXPECT_FALSE(writer.TryPost(note("picture 2"), 60)); // 120 bytes would wait
        writer.Post(note("close"));                          // never dropped
        EXPECT_TRUE(writer.TryPost(note("picture 3"), 30));
        EXPECT_EQ(writer.Dropped(), 1U);
        held->release.set_value();
        EXPECT_TRUE(writer.WaitIdle(std::chrono::seconds(10)));
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"picture 1", "close", "picture 3"}));
}

TEST(WriterThread, its_owner_goes_after_a_bounded_wait_and_the_work_finishes_later)
{
    auto held = std::make_shared<HeldJob>();
    auto done = held->done.get_future();
    {
        WriterThread writer(WriterThread::kQueueBytes, std::chrono::milliseconds(50));
        writer.Post(HeldJob::Job(held));
        held->started.get_future().wait();
    } // the disk still hangs here
    EXPECT_EQ(done.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    held->release.set_value();
    EXPECT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

} // namespace

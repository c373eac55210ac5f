// SPDX-License-Identifier: MIT
#include "WriterThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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

// Long enough that a test never sees a gather end by itself.
constexpr std::chrono::seconds kLongGather{60};

TEST(WriterThread, steady_work_waits_for_the_gather_unless_someone_waits_for_it)
{
    WriterThread writer(WriterThread::kQueueBytes, WriterThread::kCloseWait, kLongGather);
    std::promise<void> first;
    // A writer with nothing to do runs the next piece at once.
    EXPECT_TRUE(writer.TryPost([&] { first.set_value(); }, 10));
    ASSERT_EQ(first.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    ASSERT_TRUE(writer.WaitIdle(std::chrono::seconds(10)));

    // One that has just run something gathers what comes next.
    std::atomic<bool> second{false};
    EXPECT_TRUE(writer.TryPost([&] { second.store(true); }, 10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(second.load());
    EXPECT_TRUE(writer.WaitIdle(std::chrono::seconds(10)));
    EXPECT_TRUE(second.load());
}

struct GatherCutShort {
    const char *name;
    bool mustRun;
    size_t bytes;
};

class WriterThreadGather : public testing::TestWithParam<GatherCutShort>
{
};

TEST_P(WriterThreadGather, cuts_the_gather_short)
{
    WriterThread writer(WriterThread::kQueueBytes, WriterThread::kCloseWait, kLongGather);
    writer.Post([] {});
    ASSERT_TRUE(writer.WaitIdle(std::chrono::seconds(10)));

    std::promise<void> ran;
    auto job = [&] { ran.set_value(); };
    if (GetParam().mustRun)
        writer.Post(job);
    else
        EXPECT_TRUE(writer.TryPost(job, GetParam().bytes));
    EXPECT_EQ(ran.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

INSTANTIATE_TEST_SUITE_P(
    Work, WriterThreadGather,
    testing::Values(GatherCutShort{"work_that_must_run", true, 0},
                    GatherCutShort{"a_queue_of_the_hurry_size", false, WriterThread::kHurryBytes}),
    [](const testing::TestParamInfo<GatherCutShort> &row) { return row.param.name; });

} // namespace

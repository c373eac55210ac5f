// SPDX-License-Identifier: MIT
#include "GuiMailbox.h"
#include "EventLoopWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace tavlin;
using namespace std::chrono_literals;

namespace
{

class GuiMailboxTest : public ::testing::Test
{
protected:
    void SetUp() override { box = GuiMailbox::Create(); }
    void TearDown() override { box->Close(); }
    std::shared_ptr<GuiMailbox> box;
};

TEST_F(GuiMailboxTest, keeps_posting_order_of_each_thread)
{
    constexpr int kPerThread = 2000;
    std::vector<int> seen[2]; // touched only on the GUI thread
    std::vector<std::thread> posters;
    for (int t = 0; t < 2; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                box->Post([&seen, t, i] { seen[t].push_back(i); });
        });
    }
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return seen[0].size() == kPerThread && seen[1].size() == kPerThread; }, 10000));
    for (auto &p : posters)
        p.join();
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < kPerThread; ++i)
            ASSERT_EQ(seen[t][static_cast<size_t>(i)], i);
    }
}

TEST_F(GuiMailboxTest, send_returns_after_the_gui_ran_the_call)
{
    int value = 0; // written on the GUI thread, read by the worker after Send returns
    std::atomic<int> result{-1};
    std::thread worker([&] {
        const auto r = box->Send([&] { value = 42; }, 10s, [] { return false; });
        result = static_cast<int>(r) == static_cast<int>(GuiMailbox::SendResult::Done) ? value : -2;
    });
    EXPECT_TRUE(testsupport::waitUntil([&] { return result.load() != -1; }, 10000));
    worker.join();
    EXPECT_EQ(result.load(), 42);
}

TEST_F(GuiMailboxTest, close_releases_a_waiting_send_and_drops_later_posts)
{
    std::atomic<bool> ran{false};
    std::atomic<int> result{-1};
    std::thread worker([&, keep = box] {
        result = static_cast<int>(keep->Send([&] { ran = true; }, 30s, [] { return false; }));
    });
    // Wait until the call is queued, then close without ever running it.
    std::this_thread::sleep_for(100ms);
    box->Close();
    worker.join();
    EXPECT_EQ(result.load(), static_cast<int>(GuiMailbox::SendResult::Closed));
    EXPECT_FALSE(box->Post([&] { ran = true; }));
    testsupport::runEventsFor(50);
    EXPECT_FALSE(ran);
}

TEST_F(GuiMailboxTest, stop_condition_releases_a_waiting_send)
{
    std::atomic<bool> stop{false};
    std::atomic<int> result{-1};
    std::thread worker(
        [&] { result = static_cast<int>(box->Send([] {}, 30s, [&] { return stop.load(); })); });
    std::this_thread::sleep_for(50ms);
    stop = true;
    box->Interrupt();
    worker.join(); // no event loop ran: only the stop could release it
    EXPECT_EQ(result.load(), static_cast<int>(GuiMailbox::SendResult::Stopped));
}

TEST_F(GuiMailboxTest, a_call_may_close_the_mailbox_it_runs_from)
{
    std::atomic<int> after{0};
    std::thread worker([&] {
        box->Post([this] { box->Close(); });
        box->Post([&] { after = 1; });
    });
    worker.join();
    testsupport::runEventsFor(100);
    EXPECT_TRUE(box->IsClosed());
    EXPECT_EQ(after.load(), 0);
}

} // namespace

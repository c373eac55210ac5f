// SPDX-License-Identifier: MIT
#include "StopSignals.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

#include <unistd.h>

namespace
{

// Runs the event loop until the first stop request, or gives up after a bound.
int waitForStop(StopSignals &stops)
{
    QEventLoop loop;
    int seen = 0;
    QObject::connect(&stops, &StopSignals::stopRequested, &loop, [&](int number) {
        seen = number;
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return seen;
}

struct StopCase {
    const char *name;
    int signalNumber;
};

std::ostream &operator<<(std::ostream &os, const StopCase &c)
{
    return os << c.name;
}

class StopSignalsReported : public ::testing::TestWithParam<StopCase>
{
};

TEST_P(StopSignalsReported, reaches_the_gui_thread_once_and_leaves_the_process_running)
{
    StopSignals stops;
    ASSERT_TRUE(stops.install());
    int reported = 0;
    QObject::connect(&stops, &StopSignals::stopRequested, &stops, [&](int) { ++reported; });

    ASSERT_EQ(::raise(GetParam().signalNumber), 0);

    EXPECT_EQ(waitForStop(stops), GetParam().signalNumber);
    EXPECT_EQ(reported, 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalsReported,
                         ::testing::Values(StopCase{"term", SIGTERM}, StopCase{"interrupt", SIGINT},
                                           StopCase{"hang_up", SIGHUP}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(StopSignalsDeathTest, a_second_signal_ends_the_process_at_once)
{
    EXPECT_EXIT(
        {
            StopSignals stops;
            stops.install();
            ::raise(SIGTERM); // the close begins (nobody runs the event loop here)
            ::raise(SIGINT);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "did not close in time");
}

TEST(StopSignalsDeathTest, a_close_past_its_bound_is_ended)
{
    EXPECT_EXIT(
        {
            StopSignals stops(1);
            stops.install();
            ::raise(SIGHUP);
            for (;;)
                ::pause(); // a close that never finishes
        },
        ::testing::ExitedWithCode(128 + SIGHUP), "did not close in time");
}

TEST(StopSignalsDeathTest, a_signal_ignored_at_start_stays_ignored)
{
    EXPECT_EXIT(
        {
            ::signal(SIGHUP, SIG_IGN); // as nohup starts a program
            StopSignals stops;
            stops.install();
            ::raise(SIGHUP);
            ::raise(SIGTERM); // the first stop signal, so a second one ends the process with it
            ::raise(SIGTERM);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "");
}

TEST(StopSignals, removing_it_cancels_the_bound_and_restores_the_handlers)
{
    struct sigaction before {
    };
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);
    {
        StopSignals stops(1);
        ASSERT_TRUE(stops.install());
        ASSERT_EQ(::raise(SIGTERM), 0);
        ASSERT_EQ(waitForStop(stops), SIGTERM);
    }
    EXPECT_EQ(::alarm(0), 0u); // no bound left armed to end the process later
    struct sigaction after {
    };
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

} // namespace

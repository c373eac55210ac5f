// SPDX-License-Identifier: MIT
#include "LoginThrottle.h"

#include <gtest/gtest.h>

namespace
{

struct WaitCase {
    const char *name;
    int failures;
    qint64 waitMs;
};

// Lets gtest print a case by its name.
std::ostream &operator<<(std::ostream &os, const WaitCase &c)
{
    return os << c.name;
}

class LoginThrottleWait : public ::testing::TestWithParam<WaitCase>
{
protected:
    // The fake clock starts at 5000 and never moves in these cases, so the full wait is measured.
    qint64 m_nowMs = 5000;
    // The throttle reads time only through this function, so tests control it through m_nowMs.
    LoginThrottle m_throttle{[this] { return m_nowMs; }};
};

TEST_P(LoginThrottleWait, wait_after_wrong_passwords_in_a_row)
{
    for (int i = 0; i < GetParam().failures; ++i)
        m_throttle.recordFailure();
    EXPECT_EQ(m_throttle.remainingWaitMs(), GetParam().waitMs);
}

// Four failures cost nothing. From the fifth the wait is 1000 ms, doubling with each further
// failure, so the ninth gives 16000 and the tenth, which would be 32000, is held at 30000.
INSTANTIATE_TEST_SUITE_P(Delays, LoginThrottleWait,
                         ::testing::Values(WaitCase{"none", 0, 0}, WaitCase{"four_are_free", 4, 0},
                                           WaitCase{"fifth_one_second", 5, 1000},
                                           WaitCase{"sixth_doubles", 6, 2000},
                                           WaitCase{"seventh_doubles_again", 7, 4000},
                                           WaitCase{"ninth", 9, 16000},
                                           WaitCase{"tenth_is_capped", 10, 30000},
                                           WaitCase{"hundredth_stays_capped", 100, 30000}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(LoginThrottle, wait_runs_out_with_the_clock_and_a_right_password_starts_afresh)
{
    qint64 nowMs = 0;
    LoginThrottle throttle([&nowMs] { return nowMs; });
    for (int i = 0; i < 6; ++i)
        throttle.recordFailure();
    // Six failures set a 2000 ms wait; 1500 ms later 500 remain, and at 2000 none.
    nowMs += 1500;
    EXPECT_EQ(throttle.remainingWaitMs(), 500);
    nowMs += 500;
    EXPECT_EQ(throttle.remainingWaitMs(), 0);

    // A success clears the count, so four new failures are free again.
    throttle.recordSuccess();
    for (int i = 0; i < 4; ++i)
        throttle.recordFailure();
    EXPECT_EQ(throttle.remainingWaitMs(), 0);
}

} // namespace

// SPDX-License-Identifier: MIT
#include "LoginThrottle.h"

#include <QElapsedTimer>

#include <algorithm>

namespace
{
// Reads QElapsedTimer's monotonic reference time in milliseconds; only the difference between two
// readings matters, which is all remainingWaitMs() uses.
qint64 monotonicMs()
{
    QElapsedTimer timer;
    timer.start();
    return timer.msecsSinceReference();
}
} // namespace

LoginThrottle::LoginThrottle(Clock clock)
{
    setClock(std::move(clock));
}

void LoginThrottle::setClock(Clock clock)
{
    // A pending deadline taken from the old clock means nothing against the new one, so it is
    // cleared; the failure count is kept.
    m_clock = clock ? std::move(clock) : Clock(monotonicMs);
    m_nextTryAtMs = 0;
}

void LoginThrottle::recordFailure()
{
    ++m_failures;
    if (m_failures < kFreeTries)
        return;
    // Doubling stops well before the shift could overflow; the cap applies long before that.
    const int doublings = std::min(m_failures - kFreeTries, 20);
    const qint64 delayMs = std::min(kFirstDelayMs << doublings, kMaxDelayMs);
    m_nextTryAtMs = m_clock() + delayMs;
}

void LoginThrottle::recordSuccess()
{
    m_failures = 0;
    m_nextTryAtMs = 0;
}

qint64 LoginThrottle::remainingWaitMs() const
{
    // Checked first because a deadline is only set once the free tries are used up.
    if (m_failures < kFreeTries)
        return 0;
    // Clamped to 0 once the deadline has passed.
    return std::max<qint64>(0, m_nextTryAtMs - m_clock());
}

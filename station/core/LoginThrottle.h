// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include <functional>

// Slows down guessing at the login and lock windows. The first kFreeTries wrong passwords in a
// row cost nothing; from then on each wrong password makes the next try wait, 1 s after the
// fifth, then 2, 4, 8 ... s, at most kMaxDelayMs. A right password starts afresh.
class LoginThrottle
{
public:
    // Monotonic milliseconds.
    using Clock = std::function<qint64()>;

    static constexpr int kFreeTries = 5;
    static constexpr qint64 kFirstDelayMs = 1000;
    static constexpr qint64 kMaxDelayMs = 30000;

    // A null clock is the system's monotonic clock.
    explicit LoginThrottle(Clock clock = {});

    void setClock(Clock clock);
    void recordFailure();
    void recordSuccess();
    // How long the next try must still wait; 0 when it may go ahead.
    qint64 remainingWaitMs() const;
    int failuresInRow() const { return m_failures; }

private:
    Clock m_clock;
    int m_failures = 0;
    qint64 m_nextTryAtMs = 0;
};

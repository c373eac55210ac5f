// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include <functional>

// The player's position in recorded time (milliseconds since the epoch of the recording's
// wall clock), which moves `speed` times as fast as the clock it reads while running. A test
// hands in a clock it moves itself.
class PlaybackClock
{
public:
    // A steady clock in milliseconds.
    using Now = std::function<qint64()>;

    // Without a clock, the system's steady clock.
    explicit PlaybackClock(Now now = {});

    qint64 positionMs() const;
    void setPositionMs(qint64 position);

    bool isRunning() const { return m_running; }
    void start();
    void stop();

    double speed() const { return m_speed; }
    // Keeps the position: only what follows moves faster or slower.
    void setSpeed(double speed);

    // Real milliseconds until the position reaches `position`; 0 when it has, or never will
    // (stopped).
    qint64 realMsUntil(qint64 position) const;

private:
    Now m_now;
    bool m_running = false;
    double m_speed = 1.0;
    qint64 m_basePosition = 0; // the position when the clock was last started or set
    qint64 m_baseNow = 0;      // the clock's reading then
};

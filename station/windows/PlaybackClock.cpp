// SPDX-License-Identifier: MIT
#include "PlaybackClock.h"

#include <QElapsedTimer>

#include <cmath>

PlaybackClock::PlaybackClock(Now now) : m_now(std::move(now))
{
    // With no clock passed in, a QElapsedTimer started at construction is captured by value. The
    // clock then reads milliseconds since the PlaybackClock was made.
    if (!m_now) {
        m_now = [timer = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }()] { return timer.elapsed(); };
    }
}

qint64 PlaybackClock::positionMs() const
{
    // A stopped clock stays at the position it had when stopped or set.
    if (!m_running)
        return m_basePosition;
    // The real time since the base reading is scaled by speed and rounded. For example, base 10000
    // with 400 ms elapsed at speed 2 gives 10800.
    return m_basePosition + qint64(std::llround(double(m_now() - m_baseNow) * m_speed));
}

void PlaybackClock::setPositionMs(qint64 position)
{
    m_basePosition = position;
    // The base reading moves to now, so time counts from the new position whether the clock runs
    // or not.
    m_baseNow = m_now();
}

void PlaybackClock::start()
{
    if (m_running)
        return;
    // The base reading is taken afresh, so time spent stopped is not counted.
    m_baseNow = m_now();
    m_running = true;
}

void PlaybackClock::stop()
{
    if (!m_running)
        return;
    // The current position is frozen before m_running is cleared, while positionMs still adds the
    // elapsed time.
    m_basePosition = positionMs();
    m_running = false;
}

void PlaybackClock::setSpeed(double speed)
{
    // A speed of zero or below is ignored, and the old speed stays.
    if (speed <= 0)
        return;
    // The position is rebased at the old speed before switching, so time already elapsed keeps its
    // old rate.
    setPositionMs(positionMs());
    m_speed = speed;
}

qint64 PlaybackClock::realMsUntil(qint64 position) const
{
    const qint64 ahead = position - positionMs();
    if (!m_running || ahead <= 0)
        return 0;
    // The result is rounded up, so a wait timer does not fire before the position arrives. For
    // example, 1001 ms ahead at speed 2 gives 501 real ms.
    return qint64(std::ceil(double(ahead) / m_speed));
}

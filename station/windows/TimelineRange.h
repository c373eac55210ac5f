// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

// The stretch of time the timeline shows, in milliseconds since 1970: from 7 days down to 1
// hour wide, zoomed around a moment that stays where it is on screen, panned by any amount.
class TimelineRange
{
public:
    static constexpr qint64 kShortestMs = 3600LL * 1000;
    static constexpr qint64 kLongestMs = 7LL * 24 * 3600 * 1000;

    // The range of lengthMs (clamped to the limits) that ends at endMs.
    TimelineRange(qint64 endMs, qint64 lengthMs);

    qint64 startMs() const { return m_startMs; }
    qint64 endMs() const { return m_startMs + m_lengthMs; }
    qint64 lengthMs() const { return m_lengthMs; }

    // Multiplies the length by factor (below 1 zooms in) within the limits, keeping anchorMs at
    // the same place; an anchor outside the range is taken as its nearer edge.
    void zoom(double factor, qint64 anchorMs);
    // Moves the range later by deltaMs (earlier when negative).
    void pan(qint64 deltaMs);

    // The moment at a fraction of the width (0 = start, 1 = end), and back.
    qint64 timeAt(double fraction) const;
    double fractionOf(qint64 ms) const;

    bool operator==(const TimelineRange &) const = default;

private:
    qint64 m_startMs = 0;
    qint64 m_lengthMs = kLongestMs;
};

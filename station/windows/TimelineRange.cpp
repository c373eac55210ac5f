// SPDX-License-Identifier: MIT
#include "TimelineRange.h"

#include <algorithm>
#include <cmath>

TimelineRange::TimelineRange(qint64 endMs, qint64 lengthMs)
    : m_lengthMs(std::clamp(lengthMs, kShortestMs, kLongestMs))
{
    // The start is taken from the clamped length, so endMs() is always the endMs given: asking for
    // 1 ms ending at 10,000,000 gives length 3,600,000 and start 6,400,000.
    m_startMs = endMs - m_lengthMs;
}

void TimelineRange::zoom(double factor, qint64 anchorMs)
{
    // Zero, negative, infinite or NaN factors leave the range as it is.
    if (!(factor > 0) || !std::isfinite(factor))
        return;
    const qint64 anchor = std::clamp(anchorMs, m_startMs, endMs());
    // Clamping as a double before the conversion keeps a huge product from overflowing qint64.
    const double wanted = std::round(double(m_lengthMs) * factor);
    const qint64 length =
        std::clamp(qint64(std::clamp(wanted, double(kShortestMs), double(kLongestMs))), kShortestMs,
                   kLongestMs);
    // The fraction is read while the old start and length still hold; this order keeps the anchor
    // in place. For example, range 0 to 100 h with the anchor at 75 h (fraction 0.75) and factor
    // 0.5 gives length 50 h and start 37.5 h, so the anchor is still three quarters across.
    const double fraction = fractionOf(anchor);
    m_startMs = anchor - qint64(std::llround(fraction * double(length)));
    m_lengthMs = length;
}

void TimelineRange::pan(qint64 deltaMs)
{
    m_startMs += deltaMs;
}

qint64 TimelineRange::timeAt(double fraction) const
{
    return m_startMs + qint64(std::llround(fraction * double(m_lengthMs)));
}

double TimelineRange::fractionOf(qint64 ms) const
{
    // The length is at least one hour, so this never divides by zero; times outside the range give
    // fractions below 0 or above 1.
    return double(ms - m_startMs) / double(m_lengthMs);
}

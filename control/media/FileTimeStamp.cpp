// SPDX-License-Identifier: MIT
#include "FileTimeStamp.h"

namespace tavlin
{

QString FileTimeStamp()
{
    return FileTimeStamp(QDateTime::currentDateTime());
}

QString FileTimeStamp(const QDateTime &localTime)
{
    const QDate d = localTime.date();
    const QTime t = localTime.time();
    return QStringLiteral("%1_%2_%3_%4_%5_%6_%7")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second())
        .arg(t.msec());
}

QDateTime DistinctStampTime(const QDateTime &now, const QDateTime &previous)
{
    // A stamp at most this far behind the previous one is taken for two files in one millisecond,
    // or a tiny clock jitter, and is pushed past `previous`; anything further back counts as the
    // clock being set back.
    constexpr qint64 kClockSetBackMs = 1000;
    if (!previous.isValid())
        return now;
    const qint64 behindMs = previous.msecsTo(now);
    // msecsTo is positive when `now` is later. With previous at .500: now .500 gives 0, so .501;
    // now .200 gives -300, so .501; now one and a half seconds earlier gives -1500, so `now`.
    return behindMs <= 0 && behindMs > -kClockSetBackMs ? previous.addMSecs(1) : now;
}

} // namespace tavlin

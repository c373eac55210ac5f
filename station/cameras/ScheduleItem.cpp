// SPDX-License-Identifier: MIT
#include "ScheduleItem.h"

#include "StationClock.h"

#include <QLocale>

void ScheduleItem::startRunning()
{
    m_startTime = StationClock::now();
    m_running = true;
}

bool ScheduleItem::chkRunned() const
{
    // The key has no seconds or year: a start at 14:05:10 and a check at 14:05:50 on the same day
    // match, while 14:06:00 does not.
    return runKey(StationClock::now()) == runKey(m_startTime);
}

QString ScheduleItem::runKey(const QDateTime &time)
{
    // The C locale keeps day names independent of the system language.
    return QLocale::c().toString(time, QStringLiteral("hhmmddMMddd"));
}

// SPDX-License-Identifier: MIT
#include "ScheduleItemText.h"

#include "ScheduleItem.h"

#include <QLocale>

namespace
{
QString twoDigits(int value)
{
    // Pads with zeros to two digits, so 8 becomes "08".
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}
} // namespace

namespace ScheduleItemText
{

// Schedule day 1 (Sunday) becomes Qt's 7, and 2..7 become 1..6; for example 3 (Tuesday) becomes
// Qt's 2.
QString weekdayName(int weekdayFromSunday, bool abbreviated)
{
    // Qt counts Monday = 1 .. Sunday = 7.
    const int qtDay = weekdayFromSunday == 1 ? 7 : weekdayFromSunday - 1;
    return QLocale::system().dayName(qtDay,
                                     abbreviated ? QLocale::ShortFormat : QLocale::LongFormat);
}

QString getScheduleItemText(const ScheduleItem &item)
{
    QString text;
    text += item.getHour() < 0 ? QStringLiteral("ALL:") : twoDigits(item.getHour()) + ':';
    text += item.getMinute() < 0 ? QStringLiteral("ALL ") : twoDigits(item.getMinute()) + ' ';
    // Month and weekday treat 0 as well as negatives as ALL, while hour, minute and day treat only
    // negatives as ALL.
    text += item.getMonth() <= 0
                ? QStringLiteral("ALL ")
                : QLocale::system().monthName(item.getMonth(), QLocale::ShortFormat) + ' ';
    text += item.getDay() < 0 ? QStringLiteral("ALL, ")
                              : QString::number(item.getDay()) + QStringLiteral(", ");
    text += item.getWeekDay() <= 0 ? QStringLiteral("ALL") : weekdayName(item.getWeekDay(), true);
    // A duration of 0 or less is written as "No Limit"; any other is written in seconds with an
    // "s".
    text += item.getDuration() <= 0
                ? QStringLiteral(", No Limit")
                : QStringLiteral(", ") + QString::number(item.getDuration()) + 's';
    return text;
}

} // namespace ScheduleItemText

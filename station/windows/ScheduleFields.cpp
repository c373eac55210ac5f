// SPDX-License-Identifier: MIT
#include "ScheduleFields.h"

#include "LangIds.h"
#include "ScheduleItem.h"

#include <limits>

namespace
{
// Given for text that is not a whole number or does not fit in qint16. It lies outside every range
// check() accepts, so such a field always fails its check.
constexpr qint16 kNotANumber = 999;

bool inRange(qint16 value, int low, int high)
{
    return value >= low && value <= high;
}

QString shown(qint16 value)
{
    return value < 0 ? QStringLiteral("*") : QString::number(value);
}
} // namespace

// The text is trimmed first, so " 7 " gives 7 and "   " gives -1. "7a" fails toInt and gives 999.
// So does 40000, which converts as an int but exceeds qint16.
qint16 ScheduleFields::fieldValue(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("*")) {
        return -1;
    }
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    if (!ok || value < std::numeric_limits<qint16>::min() ||
        value > std::numeric_limits<qint16>::max()) {
        return kNotANumber;
    }
    return static_cast<qint16>(value);
}

qint16 ScheduleFields::check() const
{
    // Hour and minute accept -1 within their range. Month and day test -1 apart because their
    // lowest number is 1, so "0" is refused for a month while "*" passes.
    if (!inRange(fieldValue(hour), -1, 23)) {
        return LangMessage::kHourRange;
    }
    if (!inRange(fieldValue(minute), -1, 59)) {
        return LangMessage::kMinuteRange;
    }
    const qint16 m = fieldValue(month);
    if (m != -1 && !inRange(m, 1, 12)) {
        return LangMessage::kMonthRange;
    }
    const qint16 d = fieldValue(day);
    if (d != -1 && !inRange(d, 1, 31)) {
        return LangMessage::kDayRange;
    }
    bool ok = false;
    // The duration is whole seconds, from 0 up to qint32's maximum. Empty text fails toLongLong,
    // so an empty duration is refused, unlike the other fields.
    const qint64 seconds = duration.trimmed().toLongLong(&ok);
    if (!ok || seconds < 0 || seconds > std::numeric_limits<qint32>::max()) {
        return LangMessage::kDurationRange;
    }
    return 0;
}

qint16 ScheduleFields::applyTo(ScheduleItem &item)
{
    const qint16 message = check();
    if (message != 0) {
        return message;
    }
    item.setMinute(fieldValue(minute));
    item.setHour(fieldValue(hour));
    item.setMonth(fieldValue(month));
    // Index 0 (every day) or -1 keeps the typed day. A weekday 1..7 forces the day to -1 and its
    // field to "*", and ScheduleTab copies that field back into its edit.
    if (weekdayIndex < 1) {
        item.setDay(fieldValue(day));
    } else {
        day = QStringLiteral("*");
        item.setDay(-1);
    }
    // check() has already proved that this text converts and fits in qint32.
    item.setDuration(duration.trimmed().toInt());
    item.setWeekDay(weekdayIndex >= 1 && weekdayIndex <= 7 ? static_cast<qint16>(weekdayIndex)
                                                           : qint16(-1));
    return 0;
}

ScheduleFields ScheduleFields::fromItem(const ScheduleItem &item)
{
    ScheduleFields fields;
    fields.hour = shown(item.getHour());
    fields.minute = shown(item.getMinute());
    fields.month = shown(item.getMonth());
    fields.day = shown(item.getDay());
    fields.duration = QString::number(item.getDuration());
    // A stored weekday below 0 is shown as index 0, every day, so the list never shows "none" for
    // an item.
    fields.weekdayIndex = item.getWeekDay() < 0 ? 0 : item.getWeekDay();
    return fields;
}

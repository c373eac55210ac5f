// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class ScheduleItem;

// The schedule fields of the configuration window as typed, and the rules that turn them into a
// schedule item. A field that is empty or "*" means every hour (minute, month, day).
struct ScheduleFields {
    QString hour;
    QString minute;
    QString month;
    QString day;
    QString duration;
    int weekdayIndex = -1; // the weekday list: 0 every day, 1..7 Sunday..Saturday, -1 none

    // 0 when the fields make an item, else the number of the message that says what is wrong
    // (hour 33, minute 34, month 35, day 36, duration 37).
    qint16 check() const;

    // Checks, then writes the fields into the item. With a weekday chosen the day becomes every
    // day and its field "*". Returns check()'s answer; the item is untouched unless it is 0.
    qint16 applyTo(ScheduleItem &item);

    // The fields showing an item: numbers, "*" for every.
    static ScheduleFields fromItem(const ScheduleItem &item);

    // A field's value: a number, -1 for "" or "*", 999 for anything else.
    static qint16 fieldValue(const QString &text);
};

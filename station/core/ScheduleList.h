// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <vector>

// The six stored fields of one schedule item; -1 in the first five means "any".
struct ScheduleFields {
    qint16 minute = 0;
    qint16 hour = 0;
    qint16 day = 0;
    qint16 month = 0;
    qint16 weekDay = 0;  // 1 Sunday .. 7 Saturday
    qint32 duration = 0; // seconds; 0 or less never ends by itself

    bool operator==(const ScheduleFields &) const = default;
};

// The text of a camera's SCHEDULE key: items separated by ";", each "minute,hour,day,month,
// weekday,duration".
namespace ScheduleList
{

constexpr int kMaxItems = 11;

struct ParseResult {
    std::vector<ScheduleFields> items; // the items read before any error
    bool ok = true;                    // false when an item ended the reading early
};

// Blanks around the value, each item and each field are ignored; a field that is not a number
// reads -1; only the first 11 items and the first six fields of an item count. An item with
// fewer than six fields, or with a number out of its field's range, ends the reading with an
// error, the items before it being kept. An empty (or blank) value is an empty, valid list.
ParseResult parse(const QString &text);

QString format(const std::vector<ScheduleFields> &items);

} // namespace ScheduleList

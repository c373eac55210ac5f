// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class ScheduleItem;

// How a schedule item is written in the configuration window's list, and the weekday names the
// window offers. Month and weekday names come from the system locale.
namespace ScheduleItemText
{

// For example "08:30 ALL ALL, ALL, 600s" or "ALL:05 Mar 1, ALL, No Limit".
QString getScheduleItemText(const ScheduleItem &item);

// The name of weekday number 1 (Sunday) .. 7 (Saturday), the numbering schedules use, whatever
// day the locale starts its week on.
QString weekdayName(int weekdayFromSunday, bool abbreviated);

} // namespace ScheduleItemText

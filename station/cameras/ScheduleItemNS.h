// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

class Schedule;
class ScheduleItem;

namespace ScheduleItemNS
{

// A new item (all fields 0, not running, started 1970-01-01) already appended to the schedule;
// nullptr for no schedule.
std::shared_ptr<ScheduleItem> createItem(Schedule *schedule);

} // namespace ScheduleItemNS

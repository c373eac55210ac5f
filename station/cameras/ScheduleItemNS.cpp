// SPDX-License-Identifier: MIT
#include "ScheduleItemNS.h"

#include "Schedule.h"

namespace ScheduleItemNS
{

std::shared_ptr<ScheduleItem> createItem(Schedule *schedule)
{
    if (schedule == nullptr)
        return nullptr;
    // The schedule and the caller share ownership of the item; addItem sets its back-pointer.
    auto item = std::make_shared<ScheduleItem>();
    schedule->addItem(item);
    return item;
}

} // namespace ScheduleItemNS

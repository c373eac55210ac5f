// SPDX-License-Identifier: MIT
#include "ScheduleNS.h"

#include "Schedule.h"

namespace ScheduleNS
{

std::shared_ptr<Schedule> createSchedule(Camera *camera)
{
    if (camera == nullptr)
        return nullptr;
    auto schedule = std::make_shared<Schedule>();
    // setCamera cannot refuse here, since the camera was checked for null above.
    schedule->setCamera(camera);
    return schedule;
}

} // namespace ScheduleNS

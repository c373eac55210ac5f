// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

class Camera;
class Schedule;

namespace ScheduleNS
{

// A new, empty schedule of the camera; nullptr for no camera.
std::shared_ptr<Schedule> createSchedule(Camera *camera);

} // namespace ScheduleNS

// SPDX-License-Identifier: MIT
#include "ScheduleTimer.h"

#include "Camera.h"
#include "CameraEvents.h"
#include "CameraNS.h"

void ScheduleTimer::pass()
{
    for (int i = 0; i < CameraNS::count(); ++i) {
        Camera *camera = CameraNS::getCamera(i);
        if (camera == nullptr)
            continue;
        // Start runs before stop, so the stop check already sees items started in this same pass.
        camera->startScheduledRec();
        camera->stopScheduledRec();
        // The signal carries the camera's index i, not its number.
        emit CameraEvents::instance().recordingChanged(i);
    }
}

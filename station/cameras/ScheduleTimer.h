// SPDX-License-Identifier: MIT
#pragma once

#include "StationTimer.h"

// Every 10 s, from the moment the main window is loaded: for each camera, start the schedule
// items that match now, then stop the recording of items whose time is up (Camera::
// startScheduledRec, stopScheduledRec). Each camera's record toggle is refreshed after it.
class ScheduleTimer : public StationTimer
{
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 10000;
    explicit ScheduleTimer(QObject *parent = nullptr) : StationTimer(kIntervalMs, parent) {}

protected:
    void pass() override;
};

// SPDX-License-Identifier: MIT
#pragma once

#include "CameraFO.h"

#include <QString>

// The detail lines the playback window shows for a selected recording or snapshot.
namespace RecordingDetails
{

// "Length: <seconds>".
QString lengthText(qint32 seconds);
// "Camera: <number>".
QString cameraText(const CameraFO::ParsedName &name);
// "Alerts: None", or one "[<kind>] " for each of the flags 1, 2 and 4 that is set.
QString alertsText(qint32 flags);
// "Start Time: 2026-03-01  08:05:09.007".
QString timeText(const CameraFO::ParsedName &name);

} // namespace RecordingDetails

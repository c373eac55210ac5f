// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>

#include <functional>

// The station's idea of "now" for schedules and recording start times. Tests replace the source
// so that schedule passes run at any date and time without waiting. GUI thread only.
namespace StationClock
{

// Local date and time.
QDateTime now();
// The current station's source (it ends with the station's context); an empty function goes back
// to the system clock.
void setSource(std::function<QDateTime()> source);

} // namespace StationClock

// SPDX-License-Identifier: MIT
#pragma once

#include "AppEvent.h"

// The station's event list (motion, short disk space, a missing recording drive). It starts
// empty with each process and is never saved; its capacity is AppConfig::MaxNumEvent.
namespace AppEventNS
{

std::shared_ptr<AppEvent> addEvent(const QString &description);
std::shared_ptr<AppEvent> getLastEvent();

} // namespace AppEventNS

// SPDX-License-Identifier: MIT
#include "StationClock.h"

#include "StationContext.h"

namespace
{
struct ClockSource : StationContext::Part {
    // Picks the context slot that holds the clock, so each station context keeps its own source.
    static constexpr auto kSlot = StationContext::Slot::Clock;
    std::function<QDateTime()> source;
};

std::function<QDateTime()> &source()
{
    return StationContext::currentPart<ClockSource>().source;
}
} // namespace

namespace StationClock
{

QDateTime now()
{
    // The source is looked up in the current context; an empty function falls back to the system's
    // local time.
    return source() ? source()() : QDateTime::currentDateTime();
}

void setSource(std::function<QDateTime()> newSource)
{
    source() = std::move(newSource);
}

} // namespace StationClock

// SPDX-License-Identifier: MIT
#include "DriveForecastSource.h"

#include "StationContext.h"

namespace
{
struct Registered : StationContext::Part {
    static constexpr auto kSlot = StationContext::Slot::DriveForecast;
    DriveForecastSource *source = nullptr;
};

DriveForecastSource *&registered()
{
    return StationContext::currentPart<Registered>().source;
}
} // namespace

DriveForecastSource::~DriveForecastSource()
{
    // A source may outlive its station (a test's storage manager after the test's context).
    if (!StationContext::exists())
        return;
    if (Registered *part = StationContext::current().existingPart<Registered>();
        part != nullptr && part->source == this)
        part->source = nullptr;
}

DriveForecastSource *DriveForecastSource::current()
{
    return registered();
}

void DriveForecastSource::setCurrent(DriveForecastSource *source)
{
    registered() = source;
}

QString DriveForecastSource::currentText()
{
    const DriveForecastSource *source = registered();
    return source != nullptr ? source->driveForecastTexts().join(QLatin1Char('\n')) : QString();
}

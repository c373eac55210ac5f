// SPDX-License-Identifier: MIT
#include "DriveForecastSource.h"

namespace
{
DriveForecastSource *&registered()
{
    static DriveForecastSource *source = nullptr;
    return source;
}
} // namespace

DriveForecastSource::~DriveForecastSource()
{
    if (registered() == this)
        registered() = nullptr;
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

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

// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

// Where the windows read how long each recording drive lasts: one text a drive, such as
// "/media/rec: 12.4 days left at 3.1 GB/day". The storage manager is the source while it lives;
// tests put a fake in its place. Window thread only.
class DriveForecastSource
{
public:
    virtual ~DriveForecastSource();
    virtual QStringList driveForecastTexts() const = 0;

    // The source in use, or nothing.
    static DriveForecastSource *current();
    // Registers a source; a source that goes away unregisters itself.
    static void setCurrent(DriveForecastSource *source);
    // The current source's texts one a line; empty without a source.
    static QString currentText();

protected:
    DriveForecastSource() = default;
    DriveForecastSource(const DriveForecastSource &) = default;
    DriveForecastSource &operator=(const DriveForecastSource &) = default;
};

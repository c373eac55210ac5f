// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The station's settings, one object for the whole process (AppConfigNS::appConfig()). Plain
// values without checks; the defaults are those of a fresh object, which differ from the
// defaults a configuration file without the keys gives (see AppConfigNS::readAppSection).
struct AppConfig {
    // What CameraLostSec may hold; the configuration file and window keep it within.
    static constexpr qint32 kCameraLostMinSec = 5;
    static constexpr qint32 kCameraLostMaxSec = 3600;

    qint16 InitViewerLayoutType = 16; // viewers shown at start: 1, 4, 6, 9, 13, 16
    QString InitPanelLayoutType = QStringLiteral("default");
    qint16 MaxNumEvent = 100;         // capacity of the event list
    qint16 FreeSpaceAlertPercent = 0; // percent of the drive
    qint32 FreeSpaceAlertSize = 100;  // megabytes
    bool ContRec = true;              // continuous recording
    qint32 CameraLostSec = 30;        // a connected camera without pictures this long is lost
    // Without continuous recording: the event when a drive is forecast to reach the free-space
    // alarm in fewer days than this; 0 raises none.
    qint16 ForecastAlertDays = 3;
};

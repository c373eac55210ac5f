// SPDX-License-Identifier: MIT
#pragma once

#include "StationTimer.h"

// Every 5 s once someone has logged in: for each camera whose recording drive is short of space
// (FileSysUtil::hasFreeSpace), raise the free-space alarm, at most once per drive per pass and
// only on the first pass and every twelfth after it; with continuous recording on, a recording
// camera loses its oldest recording on every pass.
class StorageManager : public StationTimer
{
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 5000;
    static constexpr int kAlarmEveryPasses = 12;
    explicit StorageManager(QObject *parent = nullptr) : StationTimer(kIntervalMs, parent) {}

    // "Low free disk space (/mnt/rec)": message 23 and the drive's mount point.
    static QString alarmText(const QString &mountPoint);

protected:
    void pass() override;

private:
    int m_alertCounter = 0; // 0 to 11; the alarm is raised when it is 0
};

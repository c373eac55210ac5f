// SPDX-License-Identifier: MIT
#pragma once

#include "PassWorker.h"
#include "StationTimer.h"
#include "StoragePass.h"

#include <chrono>

// Every 5 s once someone has logged in: for each camera whose recording drive is short of space
// (FileSysUtil::hasFreeSpace), raise the free-space alarm, at most once per drive per pass and
// only on the first pass and every twelfth after it; with continuous recording on, a recording
// camera loses its oldest recording on every pass.
//
// The window thread only takes down what the pass needs (folders, who records, thresholds);
// the drives are asked and the recordings deleted by a StoragePass on a PassWorker, and the
// alarms are raised when its result comes back. A tick that finds the last pass still running
// (a stalled drive) is skipped and counts as no pass.
class StorageManager : public StationTimer
{
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 5000;
    static constexpr int kAlarmEveryPasses = 12;
    // How long closing the station waits for a pass before abandoning it.
    static constexpr std::chrono::milliseconds kCloseWait{2000};

    explicit StorageManager(QObject *parent = nullptr,
                            std::chrono::milliseconds closeWait = kCloseWait);

    // "Low free disk space (/mnt/rec)": message 23 and the drive's mount point.
    static QString alarmText(const QString &mountPoint);

    // A pass has been started and its result has not come back yet.
    bool isPassRunning() const { return m_worker.isRunning(); }

signals:
    // A pass's result has come back and its alarms have been raised.
    void passFinished();

protected:
    void pass() override;

private:
    void takeResult(const StoragePass::Result &result, bool alarmPass);

    int m_alertCounter = 0; // 0 to 11; the alarm is raised when it is 0
    PassWorker m_worker;
};

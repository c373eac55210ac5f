// SPDX-License-Identifier: MIT
#pragma once

#include "DriveForecast.h"
#include "DriveForecastSource.h"
#include "PassWorker.h"
#include "StationTimer.h"
#include "StoragePass.h"

#include <QDateTime>

#include <chrono>
#include <map>
#include <optional>
#include <set>

// Every 5 s once someone has logged in: for each camera whose recording drive is short of space
// (FileSysUtil::hasFreeSpace), raise the free-space alarm, at most once per drive per pass and
// only on the first pass and every twelfth after it; with continuous recording on, a recording
// camera loses its oldest recording on every pass.
//
// The window thread only takes down what the pass needs (folders, who records, thresholds);
// the drives are asked and the recordings deleted by a StoragePass on a PassWorker, and the
// alarms are raised when its result comes back. A tick that finds the last pass still running
// (a stalled drive) is skipped and counts as no pass.
//
// Each pass's free space per drive feeds a DriveForecast. Without continuous recording a drive
// forecast to reach its free-space alarm in fewer days than AppConfig::ForecastAlertDays raises
// an event, once each time it falls below; with continuous recording on, the oldest recording
// still kept tells how many days of history the drive really holds. Both are the texts this
// source gives the windows.
class StorageManager : public StationTimer, public DriveForecastSource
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
    // "Low free disk space expected within 2.5 days (/mnt/rec)": message 116.
    static QString forecastAlarmText(const QString &mountPoint, double daysLeft);

    QStringList driveForecastTexts() const override { return m_texts; }

    // A pass has been started and its result has not come back yet.
    bool isPassRunning() const { return m_worker.isRunning(); }

signals:
    // A pass's result has come back and its alarms have been raised.
    void passFinished();

protected:
    void pass() override;

private:
    struct PassFacts {
        bool alarmPass = false;
        bool contRec = false;
        QDateTime startedAt;
    };
    void takeResult(const StoragePass::Result &result, const PassFacts &facts);
    void takeForecast(const std::vector<StoragePass::DriveReport> &drives, const PassFacts &facts);

    int m_alertCounter = 0; // 0 to 11; the alarm is raised when it is 0
    DriveForecast m_forecast;
    StoragePass::FreeByDrive m_freeAfterLastPass; // a drive with less now has fallen behind
    std::set<QString> m_forecastWarned;           // drives below the alert days since their event
    QStringList m_texts;
    PassWorker m_worker;
};

// SPDX-License-Identifier: MIT
#include "StorageManager.h"

#include "AppConfigNS.h"
#include "AppEventNS.h"
#include "Authority.h"
#include "Camera.h"
#include "CameraEvents.h"
#include "CameraNS.h"
#include "CamerasLog.h"
#include "LangIds.h"
#include "LangStrNS.h"
#include "StationClock.h"
#include "Viewer.h"

StorageManager::StorageManager(QObject *parent, std::chrono::milliseconds closeWait)
    : StationTimer(kIntervalMs, parent), m_worker(closeWait)
{
    DriveForecastSource::setCurrent(this);
}

QString StorageManager::alarmText(const QString &mountPoint)
{
    return LangStrNS::getMessage(LangMessage::kLowFreeSpace) + QStringLiteral(" (") + mountPoint +
           QLatin1Char(')');
}

QString StorageManager::forecastAlarmText(const QString &mountPoint, double daysLeft)
{
    return LangStrNS::getMessage(LangMessage::kLowFreeSpaceExpected)
               .arg(QString::number(daysLeft, 'f', 1)) +
           QStringLiteral(" (") + mountPoint + QLatin1Char(')');
}

void StorageManager::pass()
{
    // With no one logged in, or the last pass still on the worker, the tick ends before
    // m_alertCounter moves, so it counts as no pass.
    if (!Authority::currentUser() || m_worker.isRunning())
        return;
    const bool contRec = AppConfigNS::appConfig().ContRec;
    std::vector<StoragePass::CameraFolder> cameras;
    for (int i = 0; i < CameraNS::count(); ++i) {
        const Camera *camera = CameraNS::getCamera(i);
        if (camera == nullptr)
            continue;
        const Viewer *viewer = camera->getViewer();
        // deleteWhenShort needs continuous recording and a viewer that is recording now; askOldest
        // follows contRec alone, so a camera that has stopped still counts toward the drive's
        // retention.
        cameras.push_back({camera->Num(), camera->VideoPath(),
                           contRec && viewer != nullptr && viewer->isRecording(), contRec});
    }
    // Everything the worker needs is copied here on the window thread, including the free space
    // the last result left, which run() uses to judge a drive behind.
    const StoragePass work(std::move(cameras), FileSysUtil::SpaceThresholds::fromConfig(),
                           FileSysUtil::spaceQueryInUse(), m_freeAfterLastPass);
    // alarmPass holds only when the counter is 0: the first started pass and every twelfth after
    // it, about once a minute at 5 s per tick.
    const PassFacts facts{m_alertCounter == 0, contRec, StationClock::now()};
    // The worker runs the pass and returns a second call that hands its result, with the facts
    // taken now, to takeResult.
    const bool started = m_worker.start([this, work, facts]() -> PassWorker::ResultCall {
        StoragePass::Result result = work.run();
        return [this, result = std::move(result), facts] { takeResult(result, facts); };
    });
    // Only a started pass moves the counter, so an alarm pass that could not start is tried again
    // on the next tick.
    if (started)
        m_alertCounter = (m_alertCounter + 1) % kAlarmEveryPasses;
}

void StorageManager::takeResult(const StoragePass::Result &result, const PassFacts &facts)
{
    if (facts.alarmPass) {
        // shortDrives lists each drive once, so an alarm pass raises at most one event per drive.
        for (const QString &drive : result.shortDrives) {
            const auto event = AppEventNS::addEvent(alarmText(drive));
            emit CameraEvents::instance().storageAlarm(event);
        }
    }
    for (const QString &path : result.deleted)
        qCInfo(lcCameras) << "deleted the oldest recording" << path << "to free space";
    // Cleared before the refill, so a drive this pass did not ask has no old figure and cannot be
    // judged behind next time.
    m_freeAfterLastPass.clear();
    for (const StoragePass::DriveReport &drive : result.drives)
        m_freeAfterLastPass[drive.mountPoint] = drive.freeBytes;
    takeForecast(result.drives, facts);
    // Emitted after the forecast texts are replaced, so a listener reads this pass's texts.
    emit passFinished();
}

void StorageManager::takeForecast(const std::vector<StoragePass::DriveReport> &drives,
                                  const PassFacts &facts)
{
    constexpr double kGigabyte = 1e9;
    // Nanoseconds in one day: 86400 s times 1e9.
    constexpr double kNsPerDay = 86400e9;
    const qint64 nowSecs = facts.startedAt.toSecsSinceEpoch();
    const int alertDays = AppConfigNS::appConfig().ForecastAlertDays;
    QStringList texts;
    std::set<QString> reported;
    for (const StoragePass::DriveReport &drive : drives) {
        const QString &name = drive.mountPoint;
        reported.insert(name);
        m_forecast.addSample(
            name, {DriveForecast::Seconds(nowSecs), drive.freeBytes, drive.requiredBytes});
        const DriveForecast::Estimate estimate = m_forecast.estimate(name);
        const bool filling = estimate.state == DriveForecast::State::Filling;
        // An alertDays of 0 or less turns the forecast alarm off.
        const bool below =
            !facts.contRec && alertDays > 0 && filling && estimate.daysLeft < double(alertDays);
        if (!below) {
            m_forecastWarned.erase(name);
        } else if (m_forecastWarned.insert(name).second) {
            const auto event = AppEventNS::addEvent(forecastAlarmText(name, estimate.daysLeft));
            emit CameraEvents::instance().storageAlarm(event);
        }
        if (facts.contRec && drive.oldestRecordingNs) {
            // Example: a pass started at 1,000,000 s with the oldest write at 913,600e9 ns gives
            // 86,400 s, shown as "1.0"; a write later than the start clamps to 0.
            const double age = std::max(
                0.0, (double(nowSecs) * 1e9 - double(*drive.oldestRecordingNs)) / kNsPerDay);
            texts << LangStrNS::getString(LangText::kKeepsDaysOfRecordings)
                         .arg(name, QString::number(age, 'f', 1));
        } else if (filling) {
            texts << LangStrNS::getString(LangText::kDaysLeftAtRate)
                         .arg(name, QString::number(estimate.daysLeft, 'f', 1),
                              QString::number(estimate.bytesPerDay / kGigabyte, 'f', 1));
        } else if (estimate.state == DriveForecast::State::NotFilling) {
            texts << LangStrNS::getString(LangText::kNotFillingUp).arg(name);
        } else {
            texts << LangStrNS::getString(LangText::kMeasuringFillRate).arg(name);
        }
    }
    // A drive no camera records to any more is measured afresh should one come back to it.
    for (const QString &name : m_forecast.drives()) {
        // A drive no camera asked this pass loses its samples and its warned mark.
        if (!reported.contains(name)) {
            m_forecast.forget(name);
            m_forecastWarned.erase(name);
        }
    }
    // Replaced whole, so a drive that is gone drops out of the texts.
    m_texts = texts;
}

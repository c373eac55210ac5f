// SPDX-License-Identifier: MIT
#include "StorageManager.h"

#include "AppConfigNS.h"
#include "AppEventNS.h"
#include "Authority.h"
#include "Camera.h"
#include "CameraEvents.h"
#include "CameraNS.h"
#include "CamerasLog.h"
#include "LangStrNS.h"
#include "Viewer.h"

StorageManager::StorageManager(QObject *parent, std::chrono::milliseconds closeWait)
    : StationTimer(kIntervalMs, parent), m_worker(closeWait)
{
}

QString StorageManager::alarmText(const QString &mountPoint)
{
    return LangStrNS::getMessage(23) + QStringLiteral(" (") + mountPoint + QLatin1Char(')');
}

void StorageManager::pass()
{
    if (!Authority::currentUser() || m_worker.isRunning())
        return;
    const bool contRec = AppConfigNS::appConfig().ContRec;
    std::vector<StoragePass::CameraFolder> cameras;
    for (int i = 0; i < CameraNS::count(); ++i) {
        const Camera *camera = CameraNS::getCamera(i);
        if (camera == nullptr)
            continue;
        const Viewer *viewer = camera->getViewer();
        cameras.push_back({camera->Num(), camera->VideoPath(),
                           contRec && viewer != nullptr && viewer->isRecording()});
    }
    const StoragePass work(std::move(cameras), FileSysUtil::SpaceThresholds::fromConfig(),
                           FileSysUtil::spaceQueryInUse());
    const bool alarmPass = m_alertCounter == 0;
    const bool started = m_worker.start([this, work, alarmPass]() -> PassWorker::ResultCall {
        StoragePass::Result result = work.run();
        return [this, result = std::move(result), alarmPass] { takeResult(result, alarmPass); };
    });
    if (started)
        m_alertCounter = (m_alertCounter + 1) % kAlarmEveryPasses;
}

void StorageManager::takeResult(const StoragePass::Result &result, bool alarmPass)
{
    if (alarmPass) {
        for (const QString &drive : result.shortDrives) {
            const auto event = AppEventNS::addEvent(alarmText(drive));
            emit CameraEvents::instance().storageAlarm(event);
        }
    }
    for (const QString &path : result.deleted)
        qCInfo(lcCameras) << "deleted the oldest recording" << path << "to free space";
    emit passFinished();
}

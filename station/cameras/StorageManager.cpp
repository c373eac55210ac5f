// SPDX-License-Identifier: MIT
#include "StorageManager.h"

#include "AppConfigNS.h"
#include "AppEventNS.h"
#include "Authority.h"
#include "Camera.h"
#include "CameraEvents.h"
#include "CameraNS.h"
#include "FileSysUtil.h"
#include "LangStrNS.h"
#include "Viewer.h"

#include <QSet>

QString StorageManager::alarmText(const QString &mountPoint)
{
    return LangStrNS::getMessage(23) + QStringLiteral(" (") + mountPoint + QLatin1Char(')');
}

void StorageManager::pass()
{
    if (!Authority::currentUser())
        return;
    QSet<QString> reported;
    for (int i = 0; i < CameraNS::count(); ++i) {
        Camera *camera = CameraNS::getCamera(i);
        if (camera == nullptr)
            continue;
        const std::optional<FileSysUtil::DriveSpace> drive =
            FileSysUtil::driveSpace(camera->VideoPath());
        if (!drive || FileSysUtil::hasFreeSpace(*drive))
            continue;
        if (!reported.contains(drive->mountPoint)) {
            if (m_alertCounter == 0) {
                const auto event = AppEventNS::addEvent(alarmText(drive->mountPoint));
                emit CameraEvents::instance().storageAlarm(event);
            }
            reported.insert(drive->mountPoint);
        }
        Viewer *viewer = camera->getViewer();
        if (AppConfigNS::appConfig().ContRec && viewer != nullptr && viewer->isRecording())
            camera->deleteAncientVideos(1);
    }
    m_alertCounter = (m_alertCounter + 1) % kAlarmEveryPasses;
}

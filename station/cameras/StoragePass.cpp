// SPDX-License-Identifier: MIT
#include "StoragePass.h"

#include "RecordingIndex.h"
#include "RecordingOwner.h"

#include <QDir>

StoragePass::StoragePass(std::vector<CameraFolder> cameras, FileSysUtil::SpaceThresholds thresholds,
                         FileSysUtil::SpaceQuery query)
    : m_cameras(std::move(cameras)), m_thresholds(thresholds), m_query(std::move(query))
{
}

StoragePass::Result StoragePass::run() const
{
    Result result;
    for (const CameraFolder &camera : m_cameras) {
        if (camera.videoPath.isEmpty() || !m_query)
            continue;
        const std::optional<FileSysUtil::DriveSpace> drive = m_query(camera.videoPath);
        if (!drive || FileSysUtil::hasFreeSpace(*drive, m_thresholds))
            continue;
        if (!result.shortDrives.contains(drive->mountPoint))
            result.shortDrives << drive->mountPoint;
        if (!camera.deleteWhenShort)
            continue;
        const RecordingOwner owner = RecordingOwner::videosOf(camera.cameraNum, camera.videoPath);
        if (const std::optional<QString> deleted = RecordingIndex::instance().deleteOldest(owner))
            result.deleted << QDir(camera.videoPath).filePath(*deleted);
    }
    return result;
}

// SPDX-License-Identifier: MIT
#pragma once

#include "FileSysUtil.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The file-system side of one storage-manager pass, done on a worker: for each camera in order,
// ask its recording drive; a drive short of space is reported (each once), and a camera that
// may lose recordings loses its oldest own one (RecordingIndex), in its folder or its prefix
// sub-folders. Each camera's drive is asked afresh, so a deletion that made room for one camera
// spares the next on that drive. Holds copies only: it touches no camera record and no
// configuration.
//
// Each drive asked is also reported with its free space, for the forecast of when it will be
// full, and with the oldest recording of the cameras that ask for it, for how many days of
// recordings it keeps.
class StoragePass
{
public:
    struct CameraFolder {
        int cameraNum = 0;
        QString videoPath;
        bool deleteWhenShort = false; // continuous recording on and the camera recording
        bool askOldest = false;       // its oldest recording counts for the drive's retention
    };
    // A drive as the pass left it: its free space after the pass's deletions.
    struct DriveReport {
        QString mountPoint;
        qint64 freeBytes = 0;
        qint64 requiredBytes = 0; // what the thresholds ask to keep free
        // Of the cameras asked on this drive: the oldest recording's last write, in
        // nanoseconds since 1970.
        std::optional<qint64> oldestRecordingNs;
    };
    struct Result {
        QStringList shortDrives;         // mount points, in camera order, each once
        QStringList deleted;             // paths of the recordings deleted
        std::vector<DriveReport> drives; // in camera order, each once
    };

    StoragePass(std::vector<CameraFolder> cameras, FileSysUtil::SpaceThresholds thresholds,
                FileSysUtil::SpaceQuery query);

    Result run() const;

    // The free bytes a drive must keep to pass hasFreeSpace with the thresholds.
    static qint64 requiredBytes(const FileSysUtil::DriveSpace &space,
                                const FileSysUtil::SpaceThresholds &thresholds);

private:
    // The drive's entry in the result, its free space brought up to date.
    DriveReport &reportOf(Result &result, const FileSysUtil::DriveSpace &drive) const;
    static void deleteOldest(Result &result, const CameraFolder &camera);
    static void noteOldest(DriveReport &report, const CameraFolder &camera);

    std::vector<CameraFolder> m_cameras;
    FileSysUtil::SpaceThresholds m_thresholds;
    FileSysUtil::SpaceQuery m_query;
};

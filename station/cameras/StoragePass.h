// SPDX-License-Identifier: MIT
#pragma once

#include "FileSysUtil.h"

#include <QString>
#include <QStringList>

#include <vector>

// The file-system side of one storage-manager pass, done on a worker: for each camera in order,
// ask its recording drive; a drive short of space is reported (each once), and a camera that
// may lose recordings loses its oldest own one (RecordingIndex), in its folder or its prefix
// sub-folders. Each camera's drive is asked afresh, so a deletion that made room for one camera
// spares the next on that drive. Holds copies only: it touches no camera record and no
// configuration.
class StoragePass
{
public:
    struct CameraFolder {
        int cameraNum = 0;
        QString videoPath;
        bool deleteWhenShort = false; // continuous recording on and the camera recording
    };
    struct Result {
        QStringList shortDrives; // mount points, in camera order, each once
        QStringList deleted;     // paths of the recordings deleted
    };

    StoragePass(std::vector<CameraFolder> cameras, FileSysUtil::SpaceThresholds thresholds,
                FileSysUtil::SpaceQuery query);

    Result run() const;

private:
    std::vector<CameraFolder> m_cameras;
    FileSysUtil::SpaceThresholds m_thresholds;
    FileSysUtil::SpaceQuery m_query;
};

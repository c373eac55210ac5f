// SPDX-License-Identifier: MIT
#pragma once

#include "FileSysUtil.h"
#include "RecordingIndex.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

// The file-system side of one storage-manager pass, done on a worker: for each camera in order,
// ask its recording drive; a drive short of space is reported (each once), and a camera that
// may lose recordings loses its oldest own one (RecordingIndex), in its folder or its prefix
// sub-folders. Each camera's drive is asked afresh, so a deletion that made room for one camera
// spares the next on that drive. Holds copies only: it touches no camera record and no
// configuration.
//
// A drive that is short and has less free space than the last pass left it falls behind: its
// cameras write faster than one file each per pass frees (files shorter than the pass
// interval, a pass delayed by a busy machine). Such a drive goes round its recording cameras
// again, each losing its next oldest own file, until it has room or each camera has lost
// kMostDeletionsPerCamera files in this pass; otherwise a disk under continuous recording would
// fill up, and every recording on it would fail.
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

    // Free bytes by mount point, as the last pass's DriveReports left them.
    using FreeByDrive = std::map<QString, qint64>;
    static constexpr int kMostDeletionsPerCamera = 8;

    StoragePass(std::vector<CameraFolder> cameras, FileSysUtil::SpaceThresholds thresholds,
                FileSysUtil::SpaceQuery query, FreeByDrive freeAfterLastPass = {});

    Result run() const;

    // The free bytes a drive must keep to pass hasFreeSpace with the thresholds.
    static qint64 requiredBytes(const FileSysUtil::DriveSpace &space,
                                const FileSysUtil::SpaceThresholds &thresholds);

private:
    // The drive's entry in the result, its free space brought up to date.
    DriveReport &reportOf(Result &result, const FileSysUtil::DriveSpace &drive) const;
    // Further rounds over the cameras of the drives that fell behind.
    void catchUp(Result &result, const std::set<QString> &behind) const;
    bool deleteOldest(Result &result, const CameraFolder &camera) const;
    void noteOldest(DriveReport &report, const CameraFolder &camera) const;

    std::vector<CameraFolder> m_cameras;
    FileSysUtil::SpaceThresholds m_thresholds;
    FileSysUtil::SpaceQuery m_query;
    FreeByDrive m_freeAfterLastPass;
    // Taken where the pass is made, on the window thread: a pass abandoned on a stalled disk
    // keeps the index it works on.
    std::shared_ptr<RecordingIndex> m_index = RecordingIndex::shared();
};

// SPDX-License-Identifier: MIT
#include "StoragePass.h"

#include "RecordingIndex.h"
#include "RecordingOwner.h"

#include <QDir>

#include <algorithm>

StoragePass::StoragePass(std::vector<CameraFolder> cameras, FileSysUtil::SpaceThresholds thresholds,
                         FileSysUtil::SpaceQuery query, FreeByDrive freeAfterLastPass)
    : m_cameras(std::move(cameras)), m_thresholds(thresholds), m_query(std::move(query)),
      m_freeAfterLastPass(std::move(freeAfterLastPass))
{
}

qint64 StoragePass::requiredBytes(const FileSysUtil::DriveSpace &space,
                                  const FileSysUtil::SpaceThresholds &thresholds)
{
    constexpr qint64 kMegabyte = 1048576;
    // Done in double so a large total times the percent cannot overflow. Example: 500e9 bytes at
    // 10 percent gives 50e9, above 1024 MB, so 50e9 is kept.
    const qint64 byPercent = qint64((double(space.totalBytes) * double(thresholds.percent)) / 100);
    return std::max(byPercent, thresholds.megabytes * kMegabyte);
}

StoragePass::Result StoragePass::run() const
{
    Result result;
    std::set<QString> behind;
    for (const CameraFolder &camera : m_cameras) {
        // A camera without a folder, or a pass without a query, adds no drive to the result.
        if (camera.videoPath.isEmpty() || !m_query)
            continue;
        const std::optional<FileSysUtil::DriveSpace> drive = m_query(camera.videoPath);
        if (!drive)
            continue;
        // Taken before the space check, so every drive answered appears in drives, even one with
        // room.
        DriveReport &report = reportOf(result, *drive);
        if (!FileSysUtil::hasFreeSpace(*drive, m_thresholds)) {
            // Only the first camera to find the drive short records it, and only then is it
            // compared with the last pass.
            if (!result.shortDrives.contains(drive->mountPoint)) {
                result.shortDrives << drive->mountPoint;
                // Judged on the drive's first answer, before this pass deleted anything.
                const auto last = m_freeAfterLastPass.find(drive->mountPoint);
                // A drive missing from the last result, such as on the first pass, is never
                // behind.
                if (last != m_freeAfterLastPass.end() &&
                    qint64(drive->availableBytes) < last->second)
                    behind.insert(drive->mountPoint);
            }
            // Each camera deletes at most one file here; the next camera on the drive asks again
            // and may find room.
            if (camera.deleteWhenShort)
                deleteOldest(result, camera);
        }
        // Asked after the deletion: what was just deleted is no longer kept.
        if (camera.askOldest)
            noteOldest(report, camera);
    }
    if (!behind.empty())
        catchUp(result, behind);
    return result;
}

void StoragePass::catchUp(Result &result, const std::set<QString> &behind) const
{
    // Starts at 1 because run() already gave each short camera one round, so with 8 a camera loses
    // at most 8 files in a pass.
    for (int round = 1; round < kMostDeletionsPerCamera; ++round) {
        bool deletedAny = false;
        for (const CameraFolder &camera : m_cameras) {
            if (!camera.deleteWhenShort || camera.videoPath.isEmpty())
                continue;
            const std::optional<FileSysUtil::DriveSpace> drive = m_query(camera.videoPath);
            // Stops a camera once its drive has room again or was not behind.
            if (!drive || !behind.count(drive->mountPoint) ||
                FileSysUtil::hasFreeSpace(*drive, m_thresholds))
                continue;
            reportOf(result, *drive);
            deletedAny = deleteOldest(result, camera) || deletedAny;
        }
        // A round in which no camera deleted anything ends the catch-up early, since further
        // rounds would find the same.
        if (!deletedAny)
            return;
    }
}

StoragePass::DriveReport &StoragePass::reportOf(Result &result,
                                                const FileSysUtil::DriveSpace &drive) const
{
    auto found =
        std::find_if(result.drives.begin(), result.drives.end(),
                     [&drive](const DriveReport &r) { return r.mountPoint == drive.mountPoint; });
    if (found == result.drives.end()) {
        // A drive new to this pass is appended, keeping drives in camera order.
        result.drives.push_back({drive.mountPoint, 0, 0, std::nullopt});
        found = result.drives.end() - 1;
    }
    // A deletion for an earlier camera shows in the later answers.
    found->freeBytes = qint64(drive.availableBytes);
    found->requiredBytes = requiredBytes(drive, m_thresholds);
    return *found;
}

bool StoragePass::deleteOldest(Result &result, const CameraFolder &camera) const
{
    const RecordingOwner owner = RecordingOwner::videosOf(camera.cameraNum, camera.videoPath);
    const std::optional<QString> deleted = m_index->deleteOldest(owner);
    if (deleted)
        result.deleted << QDir(camera.videoPath).filePath(*deleted);
    return deleted.has_value();
}

void StoragePass::noteOldest(DriveReport &report, const CameraFolder &camera) const
{
    const RecordingOwner owner = RecordingOwner::videosOf(camera.cameraNum, camera.videoPath);
    const std::optional<int64_t> oldest = m_index->oldestWrittenNs(owner);
    // Keeps the earliest write over all asking cameras on the drive.
    if (oldest && (!report.oldestRecordingNs || *oldest < *report.oldestRecordingNs))
        report.oldestRecordingNs = *oldest;
}

// SPDX-License-Identifier: MIT
// The recording side of Camera: recording, snapshots, motion, schedules and the deletion of
// old recordings.
#include "Camera.h"

#include "CameraFO.h"
#include "FileSysUtil.h"
#include "RecordingIndex.h"
#include "RecordingOwner.h"
#include "Schedule.h"
#include "StationClock.h"
#include "Viewer.h"

namespace
{

// Sunday 1 .. Saturday 7.
int weekDayOf(const QDate &date)
{
    return date.dayOfWeek() % 7 + 1;
}

bool fieldMatches(qint16 field, int current, bool startedThisMinute)
{
    return field == current || (field < 0 && !startedThisMinute);
}

// The deletion waits on the index's worker; by the time it runs, the deletion asked for by
// another camera on the same drive may have made enough room. The drive is asked there, not
// on the window thread: a stalled disk must not stop the viewers.
RecordingIndex::StillNeeded driveStillShort(const QString &folder)
{
    const FileSysUtil::SpaceThresholds thresholds = FileSysUtil::SpaceThresholds::fromConfig();
    const FileSysUtil::SpaceQuery query = FileSysUtil::spaceQueryInUse();
    return [folder, thresholds, query] {
        const std::optional<FileSysUtil::DriveSpace> space =
            folder.isEmpty() ? std::nullopt : query(folder);
        return space && !FileSysUtil::hasFreeSpace(*space, thresholds);
    };
}

} // namespace

bool Camera::isRecording() const
{
    return m_viewer != nullptr && m_viewer->isRecording();
}

bool Camera::startRec()
{
    if (!isConnected())
        return false;
    deleteAncientVideos(1);
    m_viewer->startRec();
    return true;
}

bool Camera::startManualRec()
{
    if (!isConnected())
        return false;
    deleteAncientVideos(1);
    m_viewer->startRecWithoutPreRecord();
    return true;
}

bool Camera::stopRec()
{
    if (!isConnected())
        return false;
    m_viewer->stopRec();
    resetTriggerPrefixes();
    return true;
}

bool Camera::snapshot()
{
    if (!isConnected())
        return false;
    deleteAncientSnapshots(1);
    m_viewer->startSnapshot();
    resetTriggerPrefixes();
    return true;
}

void Camera::resetTriggerPrefixes()
{
    m_triggerFlags = 0;
    m_viewer->setVideoFilePrefix(CameraFO::videoPrefix(*this, 0));
    m_viewer->setSnapshotFilePrefix(CameraFO::snapshotPrefix(*this, 0));
}

bool Camera::reactMotionDetected()
{
    m_triggerFlags |= 1;
    if (m_viewer == nullptr)
        return false;
    m_viewer->setSnapshotFilePrefix(CameraFO::snapshotPrefix(*this, 1));
    if (!m_motionDetectedRec)
        return false;
    m_viewer->setVideoFilePrefix(CameraFO::videoPrefix(*this, 1));
    return startRec();
}

bool Camera::startScheduledRec()
{
    if (!isConnected())
        return false;
    if (m_schedule == nullptr)
        return true;
    const QDateTime now = StationClock::now();
    const QDate date = now.date();
    const QTime time = now.time();
    // A copy: starting a recording must not see the list change under it.
    const std::vector<Schedule::ItemPtr> items = m_schedule->getItems();
    for (const Schedule::ItemPtr &item : items) {
        if (item->isRunning())
            continue;
        const bool started = item->chkRunned();
        const bool matches = fieldMatches(item->getMinute(), time.minute(), started) &&
                             fieldMatches(item->getHour(), time.hour(), started) &&
                             fieldMatches(item->getDay(), date.day(), started) &&
                             fieldMatches(item->getMonth(), date.month(), started) &&
                             fieldMatches(item->getWeekDay(), weekDayOf(date), started);
        if (matches) {
            item->startRunning();
            startRec();
        }
    }
    return true;
}

bool Camera::stopScheduledRec()
{
    if (!isConnected())
        return false;
    if (m_schedule == nullptr)
        return true;
    const QDateTime now = StationClock::now();
    const std::vector<Schedule::ItemPtr> items = m_schedule->getItems();
    bool stop = true;
    for (const Schedule::ItemPtr &item : items) {
        if (!item->isRunning())
            continue;
        const qint64 elapsed = item->getStartTime().secsTo(now);
        if (item->getDuration() > 0 && elapsed >= item->getDuration())
            item->stopRunning();
        else
            stop = false;
        // An item that ends stops the recording unless an earlier item still runs; a later
        // one still running does not keep it going.
        if (stop)
            stopRec();
    }
    return true;
}

bool Camera::deleteAncientVideos(int /*count*/)
{
    return RecordingIndex::instance().requestDeleteOldest(
        RecordingOwner::videosOf(Num(), m_videoPath), driveStillShort(m_videoPath));
}

bool Camera::deleteAncientSnapshots(int /*count*/)
{
    return RecordingIndex::instance().requestDeleteOldest(
        RecordingOwner::snapshotsOf(Num(), m_snapshotPath), driveStillShort(m_snapshotPath));
}

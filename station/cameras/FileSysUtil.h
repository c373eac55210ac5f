// SPDX-License-Identifier: MIT
#pragma once

#include "FileInfo.h"
#include "FileSearchCondition.h"
#include "FileSortCondition.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// File utilities of the station: the file search over one folder, deletion of the oldest files,
// free space, folders and times. The configuration is read on the GUI thread only; the rest
// may run on a worker (the injected space query is set while no worker uses it).
//
// A "drive" is the file system that holds a path: the one of its nearest existing ancestor,
// named by its mount point.
namespace FileSysUtil
{

// 100-nanosecond ticks since 1601-01-01 00:00 UTC. Shown as local time (fromFileTime).
using FileTime = qint64;

// Lists the files of one folder that match the pattern's wildcard name ("folder/*.avi";
// subfolders are not searched; a relative pattern is taken from the current folder), keeps
// those every code-3 condition keeps, and adds them to result: in the order of the first code-3
// sort condition (files of equal time in any order) or, without one, in listing order; with
// maxCount > 0 at most that many remain. Unreadable entries are skipped.
std::vector<FileInfo> searchFiles(const QString &pattern, int maxCount,
                                  const std::vector<FileSearchCondition> *searchConditions,
                                  const std::vector<FileSortCondition> *sortConditions,
                                  std::vector<FileInfo> result = {});

// Decides whether a file found may be deleted; an empty filter allows every file.
using DeleteFilter = std::function<bool(const FileInfo &)>;

// The count files of folder matching pattern with the earliest last write times, oldest first,
// among those the filter allows.
std::vector<FileInfo> findOldestFiles(const QString &folder, const QString &pattern, int count,
                                      const DeleteFilter &filter = {});
// Deletes the files findOldestFiles gives. Nothing on an error of the listing; a file that
// cannot be deleted stays, which is no error.
std::optional<std::vector<FileInfo>> deleteOldestFiles(const QString &folder,
                                                       const QString &pattern, int count,
                                                       const DeleteFilter &filter = {});

// What the file system says about a drive.
struct DriveSpace {
    QString mountPoint;
    quint64 availableBytes = 0; // free bytes an ordinary user may use
    quint64 totalBytes = 0;
};
using SpaceQuery = std::function<std::optional<DriveSpace>(const QString &path)>;
// Replaces the current station's file-system query (tests; it ends with the station's context);
// an empty function restores statvfs.
void setSpaceQuery(SpaceQuery query);
// The query driveSpace asks now, as a copy for a worker: a worker that outlives the next
// setSpaceQuery keeps asking the one it was given.
SpaceQuery spaceQueryInUse();
// The drive of a path: its nearest existing ancestor's file system; nothing for an empty path
// or when nothing can be asked.
std::optional<DriveSpace> driveSpace(const QString &path);

// How much a drive must keep free: AppConfig::FreeSpaceAlertPercent and FreeSpaceAlertSize,
// taken on the window thread for work done elsewhere.
struct SpaceThresholds {
    qint64 percent = 0;
    qint64 megabytes = 0;
    static SpaceThresholds fromConfig();
};

// True when the drive holds at least the thresholds' percent and megabytes (rounded, halves to
// even) free; without thresholds, those of the configuration. A drive that cannot be asked
// counts as having enough.
bool hasFreeSpace(const QString &path);
bool hasFreeSpace(const QString &path, const SpaceThresholds &thresholds);
bool hasFreeSpace(const DriveSpace &space);
bool hasFreeSpace(const DriveSpace &space, const SpaceThresholds &thresholds);

// Creates every folder of the path from the top down; folders that exist or cannot be made are
// passed over. True.
bool makeDirs(const QString &path);

// True when the path is absolute and its nearest existing ancestor is a folder.
bool isValidDrive(const QString &path);

// Special folders by their old numbers: 0 the desktop, 32 the temporary folder; "" for others.
QString getSpecialFolder(int folderNumber);

// The file time of a time stamp of the file system (seconds and nanoseconds since 1970).
FileTime fileTimeOf(qint64 seconds, qint64 nanoseconds);

// Local date and time (milliseconds dropped) to a file time, and back to local time.
FileTime toFileTime(const QDateTime &localTime);
QDateTime fromFileTime(FileTime fileTime);

} // namespace FileSysUtil

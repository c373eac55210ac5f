// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// One camera's recordings of one kind, laid out as the control lays them: files in the camera's
// folder, and, once one recording has written 5000 files, in the sub-folders the control makes
// for the recording's prefix (CameraFO::isVideoSubFolder). Another camera may share the folder;
// its files and its sub-folders are not this owner's. A plain value: a copy may go to any
// thread.
struct RecordingOwner {
    using NameFilter = std::function<bool(const QString &name)>;

    QString folder;
    QString wildcard;         // CameraFO::kVideoWildcard, "*.jpg"
    QString key;              // names the two filters: owners with one key have the same ones
    NameFilter ownsFile;      // a bare file name of this camera's kind and number
    NameFilter ownsSubFolder; // a sub-folder name made for one of this camera's prefixes

    static RecordingOwner videosOf(int cameraNum, const QString &folder);
    static RecordingOwner snapshotsOf(int cameraNum, const QString &folder);

    // The folder itself, then its sub-folders that are this owner's, by name, as paths;
    // nothing for an empty folder. Reads the disk; any thread.
    QStringList folders() const;
};

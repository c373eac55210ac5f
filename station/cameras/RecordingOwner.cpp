// SPDX-License-Identifier: MIT
#include "RecordingOwner.h"

#include "CameraFO.h"

#include <QDir>

RecordingOwner RecordingOwner::videosOf(int cameraNum, const QString &folder)
{
    // Camera 3 gives "3", and the key "r-3"; the filters compare parsed camera numbers as text
    // against this string.
    const QString num = QString::number(cameraNum);
    return {
        folder, QString::fromLatin1(CameraFO::kVideoWildcard), QStringLiteral("r-") + num,
        [num](const QString &name) {
            // Only names that already look like video recordings are parsed.
            if (!CameraFO::isVideoRecordingName(name))
                return false;
            const auto parsed = CameraFO::parseVideoFileName(name);
            return parsed && parsed->cameraNum == num;
        },
        [cameraNum](const QString &name) { return CameraFO::isVideoSubFolder(name, cameraNum); }};
}

RecordingOwner RecordingOwner::snapshotsOf(int cameraNum, const QString &folder)
{
    const QString num = QString::number(cameraNum);
    return {folder, QStringLiteral("*.jpg"), QStringLiteral("s-") + num,
            [num](const QString &name) {
                const auto parsed = CameraFO::parseSnapshotFileName(name);
                return parsed && parsed->cameraNum == num;
            },
            [cameraNum](const QString &name) {
                return CameraFO::isSnapshotSubFolder(name, cameraNum);
            }};
}

QStringList RecordingOwner::folders() const
{
    // Nothing is read from disk for an empty folder.
    if (folder.isEmpty())
        return {};
    QStringList result{folder};
    const QDir dir(folder);
    // Directories only, without "." and "..", sorted by name; a missing folder still yields the
    // folder itself.
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // With no ownsSubFolder filter, only the folder itself is returned.
        if (ownsSubFolder && ownsSubFolder(name))
            result << dir.filePath(name);
    }
    return result;
}

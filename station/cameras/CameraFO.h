// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

class Camera;

// Recording file names. The station hands the control a prefix per camera that carries the
// camera number and what triggered the recording; the control appends "_" (or "End" or
// "ResChange"), its time stamp and the extension.
namespace CameraFO
{

// What a recording's name says.
struct ParsedName {
    QString cameraNum; // as written; may be empty
    qint32 flags = 0;  // trigger flags, 1 for motion
    qint16 year = 0;
    qint16 month = 0;
    qint16 day = 0;
    qint16 hour = 0;
    qint16 minute = 0;
    qint16 second = 0;
    qint16 millisecond = 0;

    bool operator==(const ParsedName &) const = default;
};

// "r-" + Num + "_!" + flags + "_", for example "r-3_!0_".
QString videoPrefix(const Camera &camera, qint32 flags);
QString videoPrefix(int cameraNum, qint32 flags);
// "s-" + Num + "_!" + flags + "_".
QString snapshotPrefix(const Camera &camera, qint32 flags);
QString snapshotPrefix(int cameraNum, qint32 flags);

// Parses a bare file name (no folder) that begins with prefix: camera number text, "_!",
// flags, "_", the seven time numbers separated by "_" (the first may carry "End", "ResChange"
// or "ChangeRes", or follow one extra "_") and ".". Nothing for anything else.
std::optional<ParsedName> parseFileName(const QString &fileName, const QString &prefix);
std::optional<ParsedName> parseVideoFileName(const QString &fileName);
std::optional<ParsedName> parseSnapshotFileName(const QString &fileName);

// What a camera's video recordings are named like, as a wildcard that fnmatch and QDir both
// read: the control's AVI files and the Matroska files of its RTSP cameras. It matches a few
// other endings as well; isVideoRecordingName is exact.
inline constexpr char kVideoWildcard[] = "*.[am][kv][iv]";
// A name ending in ".avi" or ".mkv" that does not start with a dot (a partial file).
bool isVideoRecordingName(const QString &fileName);

// The sub-folders the control records into once one recording has written 5000 files: the
// recording's prefix followed by 1, 2, ... ("r-3_!0_1", "r-3_!1_2" for camera 3's videos).
// True only for the given camera's own prefixes.
bool isVideoSubFolder(const QString &name, int cameraNum);
bool isSnapshotSubFolder(const QString &name, int cameraNum);

} // namespace CameraFO

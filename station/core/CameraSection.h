// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class IniFile;

// One camera's section of the configuration file, "Camera" + the camera's number (1 to 16), as
// stored: keys, their written order and their reading defaults. The camera records read and
// write through this, so the file layout lives in one place.
struct CameraSection {
    static constexpr qint32 kMostSoftwareMotion = 100;

    QString IP;
    qint32 Port = 80;
    QString LoginID;
    QString Password;
    QString VideoPath;
    qint16 VideoFrameRate = 30;
    qint32 VideoNumFrame = 500;
    QString SnapshotPath;
    bool AutoRecording = false;
    bool MotionDetection = false;
    QString Schedule; // the schedule list text (ScheduleList)
    // Seconds of pictures kept before a motion or scheduled recording, 0 to 30. A camera of a
    // configuration written before the key existed reads 0 (it records as it always did); a
    // camera not yet set up (no IP) reads kNewCameraPreRecord, so every camera added from now
    // on starts with it.
    qint16 PreRecord = 0;
    static constexpr qint16 kNewCameraPreRecord = 5;
    static constexpr qint16 kMaxPreRecord = 30;
    // The viewer's own motion detection in the pictures: 0 off, 1..100 its sensitivity. A file
    // without the key (one written before it existed) reads 0, as the station was then.
    qint32 SoftwareMotion = 0;
    // The kind of camera (0 the camera family the control was made for, 1 MJPEG over HTTP, 2
    // RTSP) and, for 1 and 2, its stream address without credentials. A section without them
    // (an older file) is a camera of kind 0; they are written only for the other kinds, so a
    // kind-0 camera's section stays as older programs wrote it.
    qint32 CameraKind = 0;
    QString StreamAddress;

    static QString sectionName(int num);

    // Reads the section with the file's defaults; the two folder defaults are the camera's own
    // (see defaultVideoPath). AUTO_RECORDING and MOTION_DETECTION are true only for 1. A number
    // out of its field's range leaves that field at its default and the other keys are read as
    // usual; the answer is then false.
    bool read(const IniFile &document, int num, const QString &defaultVideoPath,
              const QString &defaultSnapshotPath);
    // Writes every key in the stored order.
    void write(IniFile &document, int num) const;

    // The camera's default folders: under the data root, "video/cam<n>" and
    // "snapshot/cam<n>".
    static QString defaultVideoPath(int num);
    static QString defaultSnapshotPath(int num);
};

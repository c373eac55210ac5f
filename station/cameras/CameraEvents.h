// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

#include <memory>

class AppEvent;

// The station's reactions to the controls' events, and what the windows must show of them.
// The viewers call the handlers; the main window connects to the signals (event box, alarm
// window, highlight, record and audio toggles). GUI thread only.
class CameraEvents : public QObject
{
    Q_OBJECT
public:
    static CameraEvents &instance();

    // "Camera 5 Motion Detected!": short texts 1S and 4S around the camera number.
    static QString motionText(int cameraNum);

    // A motion report of viewer index: the event goes into the event list, the camera reacts
    // (trigger flags, motion recording), then motionDetected tells the windows.
    void handleMotionDetect(int index);
    // The control changed its own motion detection: only the camera record follows.
    void handleSetMotionDetect(int index, int value);
    // Value 1: the camera reports itself open; other values are ignored.
    void handleStatus(int index, int value);
    void handleClickImage(int index, int x, int y);
    // The control of viewer index could not record (a full or read-only disk, a missing
    // folder): a line naming the camera goes into the event list, then recordWarning tells the
    // windows. The text's line breaks become blanks in the list.
    void handleRecordWarning(int index, const QString &caption, const QString &text);

    // "Camera 5: Save file error - Can't save avi file to disk! ...".
    static QString recordWarningText(int cameraNum, const QString &caption, const QString &text);

signals:
    void motionDetected(int index, const std::shared_ptr<AppEvent> &event);
    void recordWarning(int index, const QString &caption, const QString &text,
                       const std::shared_ptr<AppEvent> &event);
    void cameraOpened(int index);
    void imageClicked(int index, int x, int y);
    // A free-space alarm was added to the event list: show it and beep.
    void storageAlarm(const std::shared_ptr<AppEvent> &event);
    // The recording of this viewer's camera may have changed: refresh the record toggle.
    void recordingChanged(int index);
    // The audio of this viewer was switched: refresh the audio toggle.
    void audioChanged(int index);

private:
    CameraEvents() = default;
};

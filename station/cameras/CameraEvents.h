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
    // The current station's (see StationContext).
    static CameraEvents &instance();
    // One per station: reach it through instance().
    CameraEvents() = default;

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

    // A connected camera sent no picture for the set time (CameraLostWatch): "Camera 5 lost"
    // goes into the event list and the access log, then cameraLost tells the windows.
    void handleCameraLost(int index);
    // Its pictures came back: "Camera 5 back", in the event list and the access log.
    void handleCameraBack(int index);
    // A lost camera was taken off (disconnected, its address removed): only its mark goes.
    void handleCameraUnwatched(int index);
    // "Camera 5 lost" and "Camera 5 back": short texts 1S and 90S or 91S.
    static QString lostText(int cameraNum);
    static QString backText(int cameraNum);

    // "Camera 5: Save file error - Can't save avi file to disk! ...".
    static QString recordWarningText(int cameraNum, const QString &caption, const QString &text);

signals:
    void motionDetected(int index, const std::shared_ptr<AppEvent> &event);
    void recordWarning(int index, const QString &caption, const QString &text,
                       const std::shared_ptr<AppEvent> &event);
    void cameraOpened(int index);
    void cameraLost(int index, const std::shared_ptr<AppEvent> &event);
    // event is null when the camera was only taken off, not seen again.
    void cameraBack(int index, const std::shared_ptr<AppEvent> &event);
    void imageClicked(int index, int x, int y);
    // A free-space alarm was added to the event list: show it and beep.
    void storageAlarm(const std::shared_ptr<AppEvent> &event);
    // The recording of this viewer's camera may have changed: refresh the record toggle.
    void recordingChanged(int index);
    // The audio of this viewer was switched: refresh the audio toggle.
    void audioChanged(int index);
};

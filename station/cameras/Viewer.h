// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class Camera;
namespace tavlin
{
class IVistrel;
}

// Wraps one of the main window's sixteen controls: maps the station's words (video path,
// snapshot prefix, recording on or off) onto the control's properties, connects and disconnects
// its camera and passes the control's events on to the camera records (CameraEvents). The main
// window owns the control; the viewer only drives it and notices when it is gone. Errors of the
// control are swallowed: a read gives "" or 0, a write is lost. GUI thread only.
class Viewer
{
public:
    explicit Viewer(qint16 uid);
    ~Viewer();
    Viewer(const Viewer &) = delete;
    Viewer &operator=(const Viewer &) = delete;

    qint16 UID() const { return m_uid; }
    qint16 Num() const { return qint16(m_uid + 1); }

    // The control, or nullptr when there is none (or it has been destroyed).
    tavlin::IVistrel *RealObject() const;
    // Takes a control: the same one again does nothing; a bound one is disconnected first (and
    // kept when that fails); the new one is initialised for the station. False when kept.
    bool setRealObject(tavlin::IVistrel *control);
    // Forgets the control without touching it: the window is about to destroy it.
    void releaseRealObject();

    Camera *getCamera() const { return m_camera; }
    void setCamera(Camera *camera) { m_camera = camera; }

    // Connection parameters; taken only while not connected (Port only in 0 to 65535).
    const QString &IP() const { return m_ip; }
    void setIP(const QString &ip);
    qint32 Port() const { return m_port; }
    void setPort(qint32 port);
    const QString &LoginID() const { return m_loginId; }
    void setLoginID(const QString &loginId);
    const QString &Password() const { return m_password; }
    void setPassword(const QString &password);
    // The kind of camera and its stream address (see Camera::setStream); taken only while not
    // connected. The control is told the kind before each URL.
    qint32 CameraKind() const { return m_cameraKind; }
    void setStream(qint32 kind, const QString &address);
    bool isConnected() const { return m_connected; }

    qint16 SnapshotFileFormat() const { return m_snapshotFileFormat; }
    void setSnapshotFileFormat(qint16 format) { m_snapshotFileFormat = format; }

    // Passed through to the control.
    QString SnapshotPath() const;
    void setSnapshotPath(const QString &path); // only a text longer than 3 characters
    QString SnapshotFilePrefix() const;
    void setSnapshotFilePrefix(const QString &prefix);
    qint32 SnapshotNumLimit() const;
    void setSnapshotNumLimit(qint32 count);
    void startSnapshot();
    void stopSnapshot();
    bool isSnapshoting() const;
    QString VideoPath() const;
    void setVideoPath(const QString &path);
    QString VideoFilePrefix() const;
    void setVideoFilePrefix(const QString &prefix);
    qint32 VideoNumFrame() const;
    void setVideoNumFrame(qint32 count);
    qint32 VideoFrameRate() const;
    void setVideoFrameRate(qint32 rate);
    // Starts recording with the seconds the control keeps (motion, schedules).
    void startRec();
    // Starts recording from now: the kept seconds are left out of this one.
    void startRecWithoutPreRecord();
    void stopRec();
    bool isRecording() const;
    qint32 PreRecordSeconds() const;
    void setPreRecordSeconds(qint32 seconds);
    bool MotionDetection() const;
    void setMotionDetection(bool on);
    // The control's SoftwareMotion: 0 off, 1..100.
    qint32 SoftwareMotion() const;
    void setSoftwareMotion(qint32 sensitivity);
    bool Audio() const;
    void setAudio(bool on);
    // A viewer shown alone (the one-viewer layout, in the window or full screen) shows every
    // picture its camera sends; one in a grid keeps the control's pacing of one picture per
    // 60 ms at most.
    void setShownAlone(bool alone);

    static constexpr qint32 kGridShowIntervalMs = 60;
    static constexpr qint32 kAloneShowIntervalMs = 35; // the control then shows every picture

    // The pictures the control has received from its camera so far (wrapping); nothing without
    // a control or when it cannot say.
    std::optional<qint32> picturesReceived() const;

    // Sets the control's URL to the camera's. Connected only when the control took the URL:
    // a control that could not reach the camera (S_FALSE) leaves the viewer not connected, so
    // that the reconnect timer tries again.
    bool connect();
    bool disconnect();
    // Asks the control to stop all its work without waiting (closing the station).
    void requestStop();

private:
    class EventSink;

    void initialiseControl(tavlin::IVistrel *control);
    void unadvise();

    qint16 m_uid;
    tavlin::IVistrel *m_control = nullptr;
    QPointer<QWidget> m_controlWidget; // tells when the window has destroyed the control
    std::unique_ptr<EventSink> m_sink;
    uint32_t m_sinkCookie = 0;
    Camera *m_camera = nullptr;
    QString m_ip;
    qint32 m_cameraKind = 0;
    QString m_streamAddress;
    qint32 m_port = 0;
    QString m_loginId;
    QString m_password;
    bool m_connected = false;
    qint16 m_snapshotFileFormat = 1;
};

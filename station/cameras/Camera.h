// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class Schedule;
class Viewer;

// One of the sixteen camera records (index 0 to 15, shown as number 1 to 16). Created by the
// registry (CameraNS) and kept for the life of the process; it drives its camera through the
// viewer of the same index. GUI thread only.
class Camera
{
public:
    explicit Camera(qint16 uid);
    ~Camera();
    Camera(const Camera &) = delete;
    Camera &operator=(const Camera &) = delete;

    qint16 UID() const { return m_uid; }
    qint16 Num() const { return qint16(m_uid + 1); }

    // IP and Port: a new value is ignored while the camera is connected.
    const QString &IP() const { return m_ip; }
    void setIP(const QString &ip);
    qint32 Port() const { return m_port; }
    void setPort(qint32 port);
    const QString &LoginID() const { return m_loginId; }
    void setLoginID(const QString &loginId) { m_loginId = loginId; }
    const QString &Password() const { return m_password; }
    void setPassword(const QString &password) { m_password = password; }
    // The kind of camera (ConnNS::kDesignCamera, kMjpegCamera, kRtspCamera) and, for the kinds
    // other than the first, its stream address without credentials. Ignored while the camera
    // is connected, as IP and Port are; true when something changed.
    qint32 CameraKind() const { return m_cameraKind; }
    const QString &StreamAddress() const { return m_streamAddress; }
    bool setStream(qint32 kind, const QString &address);
    // The camera has what its kind needs to connect: IP and port, or a stream address.
    bool hasAddress() const;
    // The folders: an empty value is ignored; any other first has its folders created.
    const QString &VideoPath() const { return m_videoPath; }
    void setVideoPath(const QString &path);
    const QString &SnapshotPath() const { return m_snapshotPath; }
    void setSnapshotPath(const QString &path);
    // Frame rate written into AVI files; 0 leaves the control's own.
    qint16 VideoFrameRate() const { return m_videoFrameRate; }
    void setVideoFrameRate(qint16 rate) { m_videoFrameRate = rate; }
    qint32 VideoNumFrame() const { return m_videoNumFrame; }
    void setVideoNumFrame(qint32 count) { m_videoNumFrame = count; }
    bool MotionDetection() const { return m_motionDetection; }
    void setMotionDetection(bool on) { m_motionDetection = on; }
    // The viewer looks for motion in the pictures itself: 0 off, 1..100 its sensitivity. For
    // cameras that do not report motion; their events take the camera's own road.
    qint32 SoftwareMotion() const { return m_softwareMotion; }
    void setSoftwareMotion(qint32 sensitivity) { m_softwareMotion = sensitivity; }
    // A motion event starts a recording; true for every camera and never stored.
    bool MotionDetectedRec() const { return m_motionDetectedRec; }
    void setMotionDetectedRec(bool on) { m_motionDetectedRec = on; }
    // Seconds of pictures a motion or scheduled recording begins with (0 to 30); an
    // operator's own recording begins when it is started.
    qint16 PreRecordSeconds() const { return m_preRecordSeconds; }
    void setPreRecordSeconds(qint16 seconds) { m_preRecordSeconds = seconds; }
    bool isAutoRec() const { return m_autoRec; }
    bool setAutoRec(bool on);
    // Bit 0 set by a motion event; cleared when the recording stops or a snapshot is taken.
    qint32 triggerFlags() const { return m_triggerFlags; }

    Schedule *getSchedule() const { return m_schedule.get(); }
    std::shared_ptr<Schedule> scheduleHandle() const { return m_schedule; }
    // None, or the schedule the camera has, changes nothing; another is stored and told its
    // camera.
    void setSchedule(const std::shared_ptr<Schedule> &schedule);

    Viewer *getViewer() const { return m_viewer; }
    // Stores the viewer and hands it the camera's settings (also for the same viewer again).
    void setViewer(Viewer *viewer);

    // Persistence (CameraDAO); an empty file name means the configuration file.
    bool load(const QString &fileName);
    bool save(const QString &fileName);

    // Connection.
    bool isConnected() const;
    enum class UrlKind {
        WithLogin = 0, // for the control
        HostOnly = 1,  // the camera's own pages, opened in a browser
    };
    QString getURL(UrlKind kind) const;
    // Without parameters: connects with the camera's own settings. With host, port, login and
    // password: takes them (disconnecting first) unless they give the same URL as now. True
    // when the camera is connected afterwards.
    bool connect(const QStringList &parameters = {});
    bool disconnect();

    // Recording.
    bool isRecording() const;
    // Motion and schedules: the recording begins with the kept seconds.
    bool startRec();
    // The operator's own start: the recording begins now.
    bool startManualRec();
    bool stopRec();
    bool snapshot();
    bool reactMotionDetected();
    bool startScheduledRec();
    bool stopScheduledRec();
    // Delete the camera's single oldest recording (whatever the count): only a file whose name
    // is one of this camera's recordings, in its folder or its own prefix sub-folders, that no
    // control holds open, and only while its drive is short of space. The drive is asked, the
    // folders read and the file deleted by the recording index's worker; true when that was
    // asked.
    bool deleteAncientVideos(int count);
    bool deleteAncientSnapshots(int count);

private:
    void resetTriggerPrefixes();

    qint16 m_uid;
    QString m_ip;
    qint32 m_port = 0;
    QString m_loginId;
    QString m_password;
    qint32 m_cameraKind = 0;
    QString m_streamAddress;
    QString m_videoPath;
    QString m_snapshotPath;
    qint16 m_videoFrameRate = 0;
    qint32 m_videoNumFrame = 600;
    bool m_motionDetection = true;
    qint32 m_softwareMotion = 0;
    bool m_motionDetectedRec = true;
    bool m_autoRec = false;
    qint16 m_preRecordSeconds = 0;
    qint32 m_triggerFlags = 0;
    std::shared_ptr<Schedule> m_schedule;
    Viewer *m_viewer = nullptr;
};

// SPDX-License-Identifier: MIT
#include "Camera.h"

#include "CameraDAO.h"
#include "CameraEvents.h"
#include "CameraFO.h"
#include "CameraNS.h"
#include "ConnNS.h"
#include "FileSysUtil.h"
#include "Schedule.h"
#include "Viewer.h"

// The path defaults pass *this while it is being built. This relies on m_uid being declared before
// the path members.
Camera::Camera(qint16 uid)
    : m_uid(uid), m_videoPath(CameraNS::defaultVideoPath(*this)),
      m_snapshotPath(CameraNS::defaultSnapshotPath(*this))
{
}

Camera::~Camera() = default;

void Camera::setIP(const QString &ip)
{
    if (!isConnected() && ip != m_ip)
        m_ip = ip;
}

bool Camera::setStream(qint32 kind, const QString &address)
{
    // False covers both a change refused while connected and a call that changes nothing.
    if (isConnected() || (kind == m_cameraKind && address == m_streamAddress))
        return false;
    m_cameraKind = kind;
    m_streamAddress = address;
    return true;
}

bool Camera::hasAddress() const
{
    if (m_cameraKind != ConnNS::kDesignCamera)
        return !m_streamAddress.isEmpty();
    return !m_ip.isEmpty() && m_port >= 1 && m_port <= 65535;
}

void Camera::setPort(qint32 port)
{
    if (!isConnected() && port != m_port)
        m_port = port;
}

void Camera::setVideoPath(const QString &path)
{
    if (path.isEmpty())
        return;
    // The path is stored whatever makeDirs returns.
    FileSysUtil::makeDirs(path);
    m_videoPath = path;
}

void Camera::setSnapshotPath(const QString &path)
{
    if (path.isEmpty())
        return;
    FileSysUtil::makeDirs(path);
    m_snapshotPath = path;
}

bool Camera::setAutoRec(bool on)
{
    // Only the flag is set. connect() starts the recording when the flag is on.
    m_autoRec = on;
    return on;
}

void Camera::setSchedule(const std::shared_ptr<Schedule> &schedule)
{
    if (!schedule || schedule == m_schedule)
        return;
    m_schedule = schedule;
    // The schedule is linked back to this camera; the schedule it replaces is not told.
    m_schedule->setCamera(this);
}

void Camera::setViewer(Viewer *viewer)
{
    m_viewer = viewer;
    if (viewer == nullptr)
        return;
    viewer->setIP(m_ip);
    viewer->setPort(m_port);
    viewer->setLoginID(m_loginId);
    viewer->setPassword(m_password);
    viewer->setStream(m_cameraKind, m_streamAddress);
    viewer->setVideoPath(m_videoPath);
    viewer->setVideoFilePrefix(CameraFO::videoPrefix(*this, m_triggerFlags));
    viewer->setVideoNumFrame(m_videoNumFrame);
    // A rate of 0 is not passed on, so the control keeps its own rate.
    if (m_videoFrameRate > 0)
        viewer->setVideoFrameRate(m_videoFrameRate);
    viewer->setSnapshotPath(m_snapshotPath);
    viewer->setSnapshotFilePrefix(CameraFO::snapshotPrefix(*this, m_triggerFlags));
    // The snapshot limit is always 1, whatever the camera's settings.
    viewer->setSnapshotNumLimit(1);
    viewer->setMotionDetection(m_motionDetection);
    viewer->setPreRecordSeconds(m_preRecordSeconds);
    viewer->setSoftwareMotion(m_softwareMotion);
}

bool Camera::load(const QString &fileName)
{
    return CameraDAO::load(*this, fileName);
}

bool Camera::save(const QString &fileName)
{
    return CameraDAO::save(*this, fileName);
}

bool Camera::isConnected() const
{
    return m_viewer != nullptr && m_viewer->isConnected();
}

QString Camera::getURL(UrlKind kind) const
{
    const QString port = QString::number(m_port);
    if (kind == UrlKind::HostOnly)
        return ConnNS::buildURL({m_ip, port});
    return ConnNS::buildURL({m_ip, port, m_loginId, m_password});
}

bool Camera::connect(const QStringList &parameters)
{
    if (m_viewer == nullptr)
        return false;
    if (parameters.isEmpty()) {
        // With no parameters, a camera without an address or one already connected returns its
        // state without touching the viewer.
        if (!hasAddress() || isConnected())
            return isConnected();
    } else {
        bool portOk = false;
        const int port = parameters.value(1).toInt(&portOk);
        if (ConnNS::buildURL(parameters) == getURL(UrlKind::WithLogin) || !portOk || port < 1 ||
            port > 65535)
            return false;
        // setIP and setPort ignore new values while connected, so the camera disconnects first.
        if (isConnected())
            disconnect();
        setIP(parameters.value(0));
        setPort(port);
        setLoginID(parameters.value(2));
        setPassword(parameters.value(3));
    }
    // The viewer takes the parameters only while not connected, so they go to it here.
    m_viewer->setIP(m_ip);
    m_viewer->setPort(m_port);
    m_viewer->setLoginID(m_loginId);
    m_viewer->setPassword(m_password);
    m_viewer->setStream(m_cameraKind, m_streamAddress);
    m_viewer->connect();
    // Audio is switched off on each connect, and listeners are told through audioChanged.
    m_viewer->setAudio(false);
    emit CameraEvents::instance().audioChanged(m_uid);
    // Automatic recording starts only after a successful connect, and only if nothing is already
    // recording.
    if (m_autoRec && isConnected() && !isRecording())
        CameraNS::toggleRec(m_uid);
    // A camera the control could not reach is not connected; saying so lets callers (and the
    // reconnect timer) know it still has to be tried.
    return isConnected();
}

bool Camera::disconnect()
{
    // True whenever a viewer exists, connected or not.
    if (m_viewer == nullptr)
        return false;
    if (m_viewer->isConnected())
        m_viewer->disconnect();
    return true;
}
